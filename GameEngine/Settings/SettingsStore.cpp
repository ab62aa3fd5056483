/*
 * Keeps the value of each table key in three layers, command line over stored over default, and
 * calls listeners when the winning value changes. Creation reads both files, imports the old
 * option files if the user file is missing, applies the waiting overrides and last remembers the
 * start values that the restart check compares with. After that a change goes to two places: the
 * entry that lookups read and the document image that a save writes, with a per-file mark for an
 * image ahead of the disk. The source must be installed before the first instance() call, as the
 * user data folder is asked for at creation.
 */
#include "GameEngine/Settings/SettingsStore.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Settings/LegacyOptions.h"
#include "GameEngine/Settings/SettingsFiles.h"
#include "GameEngine/Settings/SettingsText.h"
#include "Platform/Os/PathLookup.h"
#include "Platform/Os/PathText.h"

#include <filesystem>
#include <unordered_map>

namespace {

// The comment a new image starts with, per file.
constexpr std::array<const char*, SETTINGS_FILE_COUNT> FileHeaders = {
    "Orvane settings. Written by the game; your own comments and unknown keys are kept.",
    "Orvane state: what the game remembers between starts. Written by the game.",
};

// Borrowed, not owned: the installed object has to outlive its use here, because load() and each
// save() call through this pointer.
const SettingsSource* g_source = nullptr;
std::unique_ptr<SettingsStore> g_store;

// Overrides given before the store exists: {key, value}, in the order given. Keys are copied: the
// command line hands over views of temporaries.
std::vector<std::pair<std::string, std::string>>& pendingOverrides()
{
    // A function-local static is built on first use, so an override may arrive even while globals
    // are still being initialised.
    static std::vector<std::pair<std::string, std::string>> pending;
    return pending;
}

// A value as a diagnostic quotes it: long ones shortened, so one bad line cannot flood the list.
std::string shownValue(std::string_view value)
{
    // A value of 100 bytes comes out as its first 80 followed by "... (100 bytes)"; one of exactly
    // 80 is quoted whole.
    constexpr std::size_t Shown = 80;
    if (value.size() <= Shown)
        return std::string(value);
    return std::string(value.substr(0, Shown)) + "... (" + std::to_string(value.size()) + " bytes)";
}

// Why a file's text cannot be read as settings text, or null when it can.
const char* settingsTextEncodingProblem(std::string_view text)
{
    // UTF-16 without a byte order mark is caught by the zero bytes that ASCII characters have in
    // that encoding.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") || text.find('\0') != std::string_view::npos)
        return "not UTF-8 text (UTF-16 or binary): its keys are not understood; save it as UTF-8";
    // A lone carriage return as the last byte is let through: "a=1\r" is one line anyway, while
    // "a=1\rb=2" would hide its second key.
    if (text.find('\r') != std::string_view::npos && text.find('\n') == std::string_view::npos &&
        text.find('\r') + 1 < text.size())
        return "lines end in carriage returns only: the file reads as one line";
    return nullptr;
}

// Writes one store-creation diagnostic per engine-log line, at most MaxLoggedProblemsPerSource for
// each file (or the legacy import, or the command line), then one line with the number left out.
class ProblemLog {
public:
    static constexpr int MaxLoggedProblemsPerSource = 20;

    explicit ProblemLog(std::string source) : m_source(std::move(source)) {}
    // The total is known only when the source is done, so the closing line is written on
    // destruction: 25 problems give 20 lines and then "5 more". Each source therefore needs its
    // own object.
    ~ProblemLog()
    {
        if (m_count > MaxLoggedProblemsPerSource)
            logFormat(LogCategory::Engine, LogLevel::Warn, "%s: %d more settings problems not logged", m_source.c_str(),
                      m_count - MaxLoggedProblemsPerSource);
    }
    ProblemLog(const ProblemLog&) = delete;
    ProblemLog& operator=(const ProblemLog&) = delete;

    void add(int lineNumber, const std::string& text)
    {
        // Counts past the limit too, since the destructor derives the number left out from it.
        if (++m_count > MaxLoggedProblemsPerSource)
            return;
        // Number 0 stands for the whole file or for a source without line numbers, as in addAll().
        if (lineNumber > 0)
            logFormat(LogCategory::Engine, LogLevel::Warn, "%s (line %d)", text.c_str(), lineNumber);
        else
            logText(LogCategory::Engine, LogLevel::Warn, text);
    }
    void addAll(const SettingsDiagnostics& lines)
    {
        for (const std::string& line : lines)
            add(0, line);
    }

private:
    std::string m_source;
    int m_count = 0;
};

// What a diagnostic says about a value that was clamped or cut.
std::string limitedNote(const SettingsKeyDef& row, const std::string& normalised)
{
    // For a text or a list the size of the normalised value is the length that was kept; for the
    // other kinds the value itself is the limit that was applied.
    if (row.kind == SettingsKind::Text || row.kind == SettingsKind::List)
        return "too long, cut to " + std::to_string(normalised.size()) + " bytes";
    return "out of range, using " + normalised;
}

std::string joinedKey(std::string_view section, std::string_view name)
{
    std::string key(section);
    key += '.';
    key += name;
    return key;
}

} // namespace

void setSettingsSource(const SettingsSource* source)
{
    g_source = source;
}

const SettingsSource* settingsSource()
{
    return g_source;
}

SettingsStore::SettingsStore() : m_entries(SettingsKeyCount), m_listeners(SettingsKeyCount)
{
    const auto table = settingsKeyTable();
    for (std::size_t row = 0; row < table.size(); ++row) {
        // A row without default text keeps hasDefault false, so its key reads as empty and
        // keyState() gives 0 until something sets it.
        if (table[row].defaultText == nullptr)
            continue;
        // Every default of the table is valid (the tests check it).
        table[row].normalise(table[row].defaultText, m_entries[row].defaultValue);
        m_entries[row].hasDefault = true;
    }
}

SettingsStore::~SettingsStore() = default;

SettingsStore& SettingsStore::instance()
{
    if (!g_store) {
        // The store is in g_store before load() runs, so a nested instance() call gets this one
        // instead of starting a second creation. std::make_unique could not reach the private
        // constructor.
        g_store.reset(new SettingsStore());
        g_store->load();
    }
    return *g_store;
}

SettingsStore* SettingsStore::existing()
{
    return g_store.get();
}

void SettingsStore::destroyInstance()
{
    g_store.reset();
    pendingOverrides().clear();
}

void SettingsStore::load()
{
    // Every problem of creation goes to the engine log, a bounded number per source.
    m_userDataFolder = g_source != nullptr ? g_source->userDataFolder() : std::string();
    // Without a folder the files and the import are skipped, but overrides still apply;
    // saveFiles() later refuses for the same reason.
    if (!m_userDataFolder.empty()) {
        std::array<SettingsFileState, SETTINGS_FILE_COUNT> states{};
        for (int file = 0; file < SETTINGS_FILE_COUNT; ++file) {
            const std::string text = readWholeFile(m_userDataFolder + FileNames[file], &states[file]);
            // Missing and unreadable differ from here on: a missing file may be created by a later
            // save, an unreadable one blocks it.
            m_unreadable[file] = states[file] == SettingsFileState::Unreadable;
            ProblemLog log(FileNames[file]);
            readSettingsFilesReporting(*this, file, text,
                                       [&log](int lineNumber, const std::string& line) { log.add(lineNumber, line); });
        }
        // Only a missing Settings.ini starts the import; an unreadable one is still the user's file.
        if (states[SETTINGS_FILE_USER] == SettingsFileState::Missing) {
            // The import has to follow the reading of both files: reading a file clears the stored
            // values of its rows and its changed mark, which would wipe anything imported before.
            SettingsDiagnostics diagnostics;
            importLegacyFiles(&diagnostics);
            // The temporary dies at the end of this statement and then writes its closing line if
            // the limit was passed.
            ProblemLog("legacy option files").addAll(diagnostics);
        }
    }
    SettingsDiagnostics diagnostics;
    for (const auto& [key, text] : pendingOverrides())
        applyCommandLineOverride(key, text, &diagnostics);
    // During the loop existing() already finds the store, so a new override goes straight to it
    // and cannot grow the list being walked.
    pendingOverrides().clear();
    ProblemLog("command line").addAll(diagnostics);
    // Has to follow the overrides, so that a value forced at start counts as the start value and
    // asks for no restart.
    rememberStartValues();
}

void SettingsStore::importLegacyFiles(SettingsDiagnostics* diagnostics)
{
    // Options.ini from the user data folder, else from the old program's own folder; the other two
    // only from the user data folder. A file that cannot be read counts as empty.
    std::array<std::string, 3> texts;
    SettingsFileState state{};
    texts[0] = readWholeFile(m_userDataFolder + legacyFileName(LEGACY_FILE_OPTIONS), &state);
    const std::string legacyFolder = g_source != nullptr ? g_source->legacyUserDataFolder() : std::string();
    // Any result but a successful read, so an unreadable file too, sends the search to the old
    // folder, and what is found there replaces the first text.
    if (state != SettingsFileState::Read && !legacyFolder.empty())
        texts[0] = readWholeFile(legacyFolder + legacyFileName(LEGACY_FILE_OPTIONS));
    texts[1] = readWholeFile(m_userDataFolder + legacyFileName(LEGACY_FILE_NETWORK));
    texts[2] = readWholeFile(m_userDataFolder + legacyFileName(LEGACY_FILE_SKIRMISH));
    importLegacyOptions(*this, texts, diagnostics);
}

// Points into m_entries, which keeps its size after construction, so the pointer stays good as
// long as the store. Null for an unknown key.
const SettingsStore::Entry* SettingsStore::entryOf(std::string_view key) const
{
    const SettingsKeyDef* row = findSettingsKey(key);
    return row != nullptr ? &m_entries[settingsKeyIndex(*row)] : nullptr;
}

std::string SettingsStore::effectiveValue(std::size_t row) const
{
    const Entry& entry = m_entries[row];
    // The flags decide, not emptiness: a stored empty text still hides the default. keyState()
    // tests the layers in the same order, and the two have to agree.
    if (entry.hasCommandLineValue)
        return entry.commandLineValue;
    if (entry.hasValue)
        return entry.value;
    if (entry.hasDefault)
        return entry.defaultValue;
    return {};
}

std::string SettingsStore::getValue(std::string_view key) const
{
    const SettingsKeyDef* row = findSettingsKey(key);
    return row != nullptr ? effectiveValue(settingsKeyIndex(*row)) : std::string();
}

std::optional<std::string> SettingsStore::getStoredValue(std::string_view key) const
{
    const Entry* entry = entryOf(key);
    // A command-line value is passed over: the answer is what the stored layer holds, not what is
    // in force.
    if (entry == nullptr || !entry->hasValue)
        return std::nullopt;
    return entry->value;
}

int SettingsStore::keyState(std::string_view key) const
{
    const Entry* entry = entryOf(key);
    if (entry == nullptr)
        return 0;
    if (entry->hasCommandLineValue)
        return 3;
    if (entry->hasValue)
        return 2;
    return entry->hasDefault ? 1 : 0;
}

bool SettingsStore::setValue(std::string_view key, std::string_view text)
{
    const SettingsKeyDef* row = findSettingsKey(key);
    std::string normalised;
    // The result goes to a local first, so a refused text leaves the entry and the image
    // untouched.
    if (row == nullptr || !row->normalise(text, normalised))
        return false;
    // A line break would split the key's line in the file and turn the rest into lines of its own.
    if (normalised.find_first_of("\r\n") != std::string::npos)
        return false;
    const std::size_t index = settingsKeyIndex(*row);
    const std::string before = effectiveValue(index);
    Entry& entry = m_entries[index];
    // Compared in normalised form, so another spelling of the stored value neither marks the file
    // nor calls listeners. A key without a stored value goes on even when the text equals its
    // default, which puts the choice into the file.
    if (entry.hasValue && entry.value == normalised)
        return true;
    entry.value = normalised;
    entry.hasValue = true;
    SettingsDocument& document = m_documents[row->file];
    // An image that already has lines, for example from a file read at creation, does not get the
    // header.
    if (document.lines().empty())
        document.addComment(FileHeaders[row->file]);
    document.setKey(row->section(), row->name(), normalised, row->comment);
    m_dirty[row->file] = true;
    // While the command line forces this key its effective value stays the same: the new value is
    // stored and will be saved, but no listener is called.
    notifyIfChanged(index, before);
    return true;
}

void SettingsStore::resetValue(std::string_view key)
{
    const SettingsKeyDef* row = findSettingsKey(key);
    if (row == nullptr)
        return;
    const std::size_t index = settingsKeyIndex(*row);
    Entry& entry = m_entries[index];
    // With nothing stored the file is not marked, which avoids a needless rewrite.
    if (!entry.hasValue)
        return;
    // Taken while the entry still holds the old value; once the flag is cleared, a forced value or
    // the default shows through.
    const std::string before = effectiveValue(index);
    entry.value.clear();
    entry.hasValue = false;
    m_documents[row->file].removeKey(row->section(), row->name(), row->comment);
    m_dirty[row->file] = true;
    notifyIfChanged(index, before);
}

bool SettingsStore::applyCommandLineOverride(std::string_view key, std::string_view text,
                                             SettingsDiagnostics* diagnostics)
{
    const SettingsKeyDef* row = findSettingsKey(key);
    std::string normalised;
    bool outOfRange = false;
    // A rejected override leaves an earlier forced value in place.
    if (row == nullptr || !row->normalise(text, normalised, &outOfRange)) {
        if (diagnostics != nullptr)
            diagnostics->push_back("command line " + std::string(key) + " = " + shownValue(text) +
                                   ": invalid, ignored");
        return false;
    }
    if (diagnostics != nullptr && outOfRange)
        diagnostics->push_back("command line " + std::string(key) + " = " + shownValue(text) + ": " +
                               limitedNote(*row, normalised));
    const std::size_t index = settingsKeyIndex(*row);
    const std::string before = effectiveValue(index);
    // The stored value, the image and the changed mark stay as they are, so a later save writes
    // the stored value and not the forced one.
    m_entries[index].commandLineValue = std::move(normalised);
    m_entries[index].hasCommandLineValue = true;
    notifyIfChanged(index, before);
    return true;
}

void SettingsStore::rememberStartValues(std::optional<std::string_view> key)
{
    const auto table = settingsKeyTable();
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (table[row].restartMark != 1 || (key && !Os::equalsIgnoringAsciiCase(table[row].key, *key)))
            continue;
        const std::string value = effectiveValue(row);
        bool found = false;
        // A row remembered before gets its text replaced, which keeps one pair per row;
        // settingNeedsRestart() stops at the first match.
        for (auto& [remembered, text] : m_startValues) {
            if (remembered == row) {
                text = value;
                found = true;
            }
        }
        if (!found)
            m_startValues.emplace_back(row, value);
    }
}

bool SettingsStore::settingNeedsRestart(std::string_view key) const
{
    const SettingsKeyDef* row = findSettingsKey(key);
    if (row == nullptr)
        return false;
    const std::size_t index = settingsKeyIndex(*row);
    // Going back to the start value ends the need: with "800" remembered, "1024" gives true and a
    // later "800" gives false. A row that was not remembered gives false.
    for (const auto& [remembered, text] : m_startValues)
        if (remembered == index)
            return effectiveValue(index) != text;
    return false;
}

bool SettingsStore::addListener(std::string_view key, const std::shared_ptr<SettingsListener>& listener)
{
    const SettingsKeyDef* row = findSettingsKey(key);
    if (row == nullptr || !listener)
        return false;
    // A listener added twice gets two slots and is called twice for one change.
    m_listeners[settingsKeyIndex(*row)].emplace_back(listener);
    return true;
}

// Callers must take `before` from effectiveValue() ahead of their change; comparing effective
// values is what keeps changes in a hidden layer quiet.
void SettingsStore::notifyIfChanged(std::size_t row, const std::string& before)
{
    if (effectiveValue(row) == before)
        return;
    // The live listeners are taken first: a listener may add others or drop itself while called.
    std::vector<std::shared_ptr<SettingsListener>> live;
    auto& listeners = m_listeners[row];
    // Dead listeners leave the list here, at the row's next change, not at the moment they die.
    std::erase_if(listeners, [&live](const std::weak_ptr<SettingsListener>& weak) {
        std::shared_ptr<SettingsListener> listener = weak.lock();
        if (!listener)
            return true;
        live.push_back(std::move(listener));
        return false;
    });
    // The strong references in `live` last through the round, so a listener released by an earlier
    // one is still called.
    for (const auto& listener : live)
        (*listener)();
}

bool SettingsStore::save()
{
    // Asked before looking for the store, so such a run gets false even when there is nothing to
    // save.
    if (g_source != nullptr && g_source->mustNotSave())
        return false;
    if (!g_store)
        return true;
    return g_store->saveFiles();
}

bool SettingsStore::saveFiles()
{
    // With an error_code a failing check yields false instead of throwing.
    std::error_code error;
    if (m_userDataFolder.empty() || !std::filesystem::is_directory(Os::diskPath(m_userDataFolder), error))
        return false;
    // One file's failure does not keep the other from being written.
    bool allWritten = true;
    for (int file = 0; file < SETTINGS_FILE_COUNT; ++file) {
        if (!m_dirty[file])
            continue;
        // A file that could not be read is never replaced: what it holds would be lost.
        if (!m_unreadable[file] && writeFileReplacing(m_userDataFolder + FileNames[file], m_documents[file].text()))
            m_dirty[file] = false;
        else
            allWritten = false;
    }
    return allWritten;
}

void setSettingFromCommandLine(std::string_view key, std::string_view text)
{
    if (SettingsStore* store = SettingsStore::existing()) {
        SettingsDiagnostics diagnostics; // dropped: overrides report nothing
        store->applyCommandLineOverride(key, text, &diagnostics);
        // Limited to this key: remembering the other rows again would forget a restart they
        // already need.
        store->rememberStartValues(key);
        return;
    }
    auto& pending = pendingOverrides();
    // The cut applies to waiting values; an existing store was handed the whole text above.
    const std::string value(text.substr(0, SettingsStore::MaxPendingValueLength));
    for (auto& [pendingKey, pendingValue] : pending) {
        if (pendingKey == key) {
            pendingValue = value;
            return;
        }
    }
    // Checked after the search, so a full list still takes a new value for a key it holds, while a
    // ninth key is dropped silently.
    if (pending.size() < SettingsStore::MaxPendingOverrides)
        pending.emplace_back(std::string(key), value);
}

void readSettingsFiles(SettingsStore& store, int file, std::string_view text, SettingsDiagnostics* diagnostics)
{
    if (diagnostics == nullptr) {
        // An empty sink tests as false, which spares building lines that nobody reads.
        readSettingsFilesReporting(store, file, text, SettingsProblemSink());
        return;
    }
    readSettingsFilesReporting(store, file, text,
                               [diagnostics](int, const std::string& line) { diagnostics->push_back(line); });
}

void readSettingsFilesReporting(SettingsStore& store, int file, std::string_view text,
                                const SettingsProblemSink& problems)
{
    const bool reporting = static_cast<bool>(problems);
    SettingsDocument& document = store.m_documents[file];
    SettingsUnparsedLines unparsed;
    document.parse(text, reporting ? &unparsed : nullptr);
    const std::string fileName = SettingsStore::FileNames[file];
    if (reporting) {
        if (const char* encoding = settingsTextEncodingProblem(text))
            problems(0, fileName + ": " + encoding);
        for (const auto& [number, line] : unparsed)
            problems(number,
                     fileName + " line " + std::to_string(number) + ": not understood, kept: " + shownValue(line));
    }

    // The last key line of each lowered "section.name".
    const std::vector<SettingsLine>& lines = document.lines();
    std::unordered_map<std::string, std::size_t> lastLine;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == SETTINGS_LINE_KEY)
            lastLine[lowerSettingKey(joinedKey(lines[i].section, lines[i].key))] = i;

    const auto table = settingsKeyTable();
    for (std::size_t row = 0; row < table.size(); ++row) {
        const SettingsKeyDef& def = table[row];
        if (def.file != file)
            continue;
        // The row is cleared before the lookup, so a key that is gone from the text falls back to
        // its default.
        const std::string before = store.effectiveValue(row);
        SettingsStore::Entry& entry = store.m_entries[row];
        entry.value.clear();
        entry.hasValue = false;
        const auto found = lastLine.find(lowerSettingKey(def.key));
        if (found != lastLine.end()) {
            // The image counts lines from 0, diagnostics from 1.
            const int lineNumber = static_cast<int>(found->second) + 1;
            const std::string& value = lines[found->second].value;
            bool outOfRange = false;
            if (def.normalise(value, entry.value, &outOfRange)) {
                entry.hasValue = true;
                if (reporting && outOfRange)
                    problems(lineNumber, fileName + " " + def.key + " = " + shownValue(value) + ": " +
                                             limitedNote(def, entry.value));
            } else {
                // Drops whatever the failed call may have left in the entry.
                entry.value.clear();
                if (reporting)
                    problems(lineNumber, fileName + " " + def.key + " = " + shownValue(value) + ": invalid, ignored");
            }
        }
        // Runs row by row, so a listener called here can still see old values in later rows of the
        // same file.
        store.notifyIfChanged(row, before);
    }

    if (reporting) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const SettingsLine& line = lines[i];
            if (line.kind != SETTINGS_LINE_KEY)
                continue;
            // A key that belongs to the other file counts as unknown too: its line stays in the
            // image but sets nothing.
            const SettingsKeyDef* row = findSettingsKey(joinedKey(line.section, line.key));
            if (row == nullptr || row->file != file)
                problems(static_cast<int>(i) + 1,
                         fileName + " [" + shownValue(line.section) + "] " + shownValue(line.key) + ": unknown, kept");
        }
    }
    // The image now comes from the text just read, so nothing waits to be written until the next
    // change.
    store.m_dirty[file] = false;
}

bool saveUserSettings()
{
    return SettingsStore::save();
}
