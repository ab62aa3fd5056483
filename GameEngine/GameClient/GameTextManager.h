#pragma once
// GameTextManager (TheGameText): the game's strings by label. Three tables: the main strings of the
// chosen language ("data\Valdors.str" when present, else "data\<language>\Valdors.csf"), the
// product's own extra strings ("ProjectData\Text\<language>.str") and the strings of the current
// map. Each is sorted once by label (ASCII letters folded, never the process locale); lookups are
// binary searches, main table first, then map, then extra.
//
// A label no table holds gives the visible text "MISSING: '<label>'". The texts of up to
// MaxKeptMissingTexts distinct missing labels are kept and shared by repeated lookups; beyond that
// each lookup makes a fresh text, so a map cannot grow the list without limit.
//
// Installs itself in TheGameText and as the GAME_TEXT definition lookup while it exists. Main
// thread only.

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/GameClient/StringFile.h"

#include <functional>
#include <list>
#include <string>
#include <vector>

class LogicToClient;

class GameTextManager final : public GameTextInterface, private DefinitionLookup {
public:
    static constexpr std::size_t MaxKeptMissingTexts = 512;
    static constexpr const char* MainStrFile = "data\\Valdors.str";
    static constexpr const char* MainCsfPattern = "data\\%s\\Valdors.csf";
    static constexpr const char* ExtraStrPattern = "ProjectData\\Text\\%s.str";
    static constexpr const char* FailureText = "***FATAL*** String Manager failed to initilaize properly";

    // The language name (lower case) comes from `languageName` at init.
    explicit GameTextManager(std::function<std::string()> languageName);
    ~GameTextManager() override;

    void init() override;
    void reset() override { unloadMapStrings(); }

    UnicodeString lookUp(const char* label, bool* found = nullptr) override;
    const std::vector<AsciiString>& labelsWithPrefix(const AsciiString& prefix) override;
    void loadMapStrings(const AsciiString& path) override;
    void unloadMapStrings() override;
    void deinit() override;
    bool labelExists(const AsciiString& label) const override;

    // Entries of the main table (0 before a successful init).
    std::size_t mainCount() const { return m_main.entries.size(); }
    std::size_t extraCount() const { return m_extra.entries.size(); }
    std::size_t mapCount() const { return m_map.entries.size(); }

    // Makes the logic-to-client queue's label texts come from TheGameText.
    static void installTextLookup(LogicToClient& queue);

private:
    struct StoredString {
        AsciiString label;
        UnicodeString text;
        AsciiString speech;
    };
    struct Table {
        std::vector<StoredString> entries;
        std::vector<uint32_t> index; // entries sorted by label, letters folded
        const StoredString* find(const char* label) const;
        void sortIndex();
        void clear();
    };

    // The stored form of each parsed entry; `unescape` for STR texts.
    static void storeEntries(const std::vector<StringEntry>& parsed, bool unescape, bool filter, Table& table);
    bool readCsfFile(const std::string& path, Table& table);
    bool readStrFile(const std::string& path, Table& table, bool filter);
    void loadExtraStrings();
    const StoredString* find(const char* label) const;
    // The shared text of a missing label.
    const UnicodeString& missingText(const char* label) const;

    // DefinitionLookup (GAME_TEXT): the text of a label, missing labels included. A text made past
    // the kept limit lives until the next such lookup.
    const void* findByName(const AsciiString& name) const override;

    std::function<std::string()> m_languageName;
    Table m_main;
    Table m_map;
    Table m_extra;
    mutable std::list<UnicodeString> m_missing; // newest first
    mutable UnicodeString m_unkeptMissing;
    UnicodeString m_failure;
    std::vector<AsciiString> m_prefixResult;
    bool m_initialized = false;
};
