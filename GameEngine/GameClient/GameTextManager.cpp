/*
 * Answers label lookups from three tables of strings: main, map and extra. init fills the main
 * table from the STR file if there is one, else from the language's CSF file, and then the extra
 * table; map strings are loaded and unloaded separately. Reads pass through storeEntries, and
 * sortIndex must follow before a table can be searched, because Table::find bisects the index.
 * Lookups try main, map and extra in that order, and a label found in none gets a MISSING text.
 * While the main table is empty, nothing is found in the others either.
 */
#include "GameEngine/GameClient/GameTextManager.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/GameClient/LanguageFilter.h"

#include <algorithm>
#include <cstring>

namespace {

char foldLetter(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Byte-wise order with ASCII letters folded; the process locale plays no part.
int compareLabels(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        // Bytes are compared unsigned, so those above 127 sort after ASCII. A shorter label sorts
        // before its extension: "a" against "AB" ties on the first letter, then 0 - 98 gives -98.
        const unsigned char x = static_cast<unsigned char>(foldLetter(*a));
        const unsigned char y = static_cast<unsigned char>(foldLetter(*b));
        if (x != y || x == 0)
            return int(x) - int(y);
    }
}

std::string withName(const char* pattern, const std::string& name)
{
    std::string path = pattern;
    // The pattern must contain "%s": without it `find` gives npos and `replace` throws. Only the
    // first one is replaced.
    const std::size_t at = path.find("%s");
    return path.replace(at, 2, name);
}

// The whole file through the game file system; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (TheFileSystem == nullptr)
        return false;
    File* file = TheFileSystem->openFile(path, File::READ | File::BINARY);
    if (file == nullptr)
        return false;
    std::size_t size = 0;
    const std::unique_ptr<char[]> content = file->readEntireAndClose(&size);
    // Null content with size 0 counts as an empty file and succeeds with no bytes; null with any
    // other size is a failure.
    if (!content && size != 0)
        return false;
    bytes.assign(content.get(), content.get() + size);
    return true;
}

UnicodeString toStored(const std::u16string& text)
{
    // A CSF text may hold more units than a UnicodeString; the rest is cut.
    const std::size_t length = std::min<std::size_t>(text.size(), UnicodeString::MAX_LENGTH);
    return UnicodeString(text.data(), static_cast<int>(length));
}

} // namespace

const GameTextManager::StoredString* GameTextManager::Table::find(const char* label) const
{
    // The search must use the same comparison as sortIndex. lower_bound gives the first entry not
    // below the label, which may be a different label, hence the equality test after it.
    const auto at = std::lower_bound(index.begin(), index.end(), label, [this](uint32_t entry, const char* wanted) {
        return compareLabels(entries[entry].label.str(), wanted) < 0;
    });
    if (at == index.end() || compareLabels(entries[*at].label.str(), label) != 0)
        return nullptr;
    return &entries[*at];
}

// The entries stay in file order and only their positions are sorted: labels "b", "A" give the
// index {1, 0}. It has to run again whenever the entries change. Labels that differ only in case
// compare equal; find returns the first of them in the index, and std::sort leaves their order
// unspecified.
void GameTextManager::Table::sortIndex()
{
    index.resize(entries.size());
    for (uint32_t i = 0; i < index.size(); ++i)
        index[i] = i;
    std::sort(index.begin(), index.end(), [this](uint32_t a, uint32_t b) {
        return compareLabels(entries[a].label.str(), entries[b].label.str()) < 0;
    });
}

void GameTextManager::Table::clear()
{
    entries.clear();
    // Clearing a vector keeps its capacity, so this asks for the memory back as well.
    entries.shrink_to_fit();
    index.clear();
    index.shrink_to_fit();
}

GameTextManager::GameTextManager(std::function<std::string()> languageName) : m_languageName(std::move(languageName))
{
    m_failure.setFromAscii(AsciiString(FailureText));
    TheGameText = this;
    installDefinitionLookup(DefinitionKind::GAME_TEXT, this);
}

GameTextManager::~GameTextManager()
{
    // Both ways of reaching this object, the definition lookup and the global pointer, are
    // withdrawn before deinit empties the tables.
    removeDefinitionLookup(DefinitionKind::GAME_TEXT, this);
    clearSingleton(TheGameText, static_cast<GameTextInterface*>(this));
    deinit();
}

void GameTextManager::init()
{
    const std::string language = m_languageName ? m_languageName() : std::string("english");
    const std::string csfPath = withName(MainCsfPattern, language);
    // A second init does nothing until deinit has reset the flag.
    if (m_initialized)
        return;
    m_initialized = true;
    m_main.clear();

    bool read = false;
    std::string source;
    // An STR file takes precedence over the CSF file, whatever the language. If it exists but
    // fails to read, the CSF file is not tried.
    if (TheFileSystem != nullptr && TheFileSystem->doesFileExist(MainStrFile)) {
        source = MainStrFile;
        read = readStrFile(source, m_main, false);
    } else {
        source = csfPath;
        read = readCsfFile(source, m_main);
    }
    if (!read) {
        logFormat(LogCategory::Client, LogLevel::Error, "Game text: no usable string file %s", source.c_str());
        // This also resets the initialized flag, so a later init tries again. An STR file that
        // ends inside an entry lands here too, and the entries read from it are dropped.
        deinit();
        return;
    }
    logFormat(LogCategory::Client, LogLevel::Info, "Game text: %u labels read from %s",
              static_cast<unsigned>(m_main.entries.size()), source.c_str());
    // A valid file without labels leaves the manager initialized but empty, and lookups then give
    // the failure text.
    if (!m_main.entries.empty()) {
        m_main.sortIndex();
        loadExtraStrings();
    }
}

void GameTextManager::loadExtraStrings()
{
    std::string name = m_languageName ? m_languageName() : std::string();
    for (char& c : name)
        c = foldLetter(c);
    // Numbered variants of a language share one file: "English2" is folded to "english2" and cut
    // to "english". If that file does not exist, the English one is used.
    while (!name.empty() && name.back() >= '0' && name.back() <= '9')
        name.pop_back();
    std::string path = withName(ExtraStrPattern, name);
    if (TheFileSystem == nullptr || !TheFileSystem->doesFileExist(path))
        path = withName(ExtraStrPattern, "english");
    if (TheFileSystem == nullptr || !TheFileSystem->doesFileExist(path))
        return;
    // The result is ignored on purpose of keeping a partial file: entries read before a break stay
    // usable once they are sorted.
    readStrFile(path, m_extra, false);
    m_extra.sortIndex();
}

void GameTextManager::storeEntries(const std::vector<StringEntry>& parsed, bool unescape, bool filter, Table& table)
{
    // Only the entries are replaced, not the index, which is out of date until the caller runs
    // sortIndex.
    table.entries.clear();
    table.entries.reserve(parsed.size());
    for (const StringEntry& entry : parsed) {
        StoredString stored;
        stored.label = AsciiString(entry.label.c_str());
        // An STR label without text is still stored, with empty text and speech, so that it is
        // found and does not count as missing. CSF entries, which come with `unescape` false, take
        // their text in any case.
        if (entry.hasText || !unescape) {
            // Escapes are resolved first, so foldBlanks sees the final characters, and the cut to
            // the maximum length comes last. The filter then works on the stored text in place.
            stored.text = toStored(foldBlanks(unescape ? unescapeStrText(entry.text) : entry.text));
            stored.speech = AsciiString(entry.speech.c_str());
            if (filter && TheLanguageFilter != nullptr)
                TheLanguageFilter->filterText(stored.text);
        }
        table.entries.push_back(std::move(stored));
    }
}

bool GameTextManager::readCsfFile(const std::string& path, Table& table)
{
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes))
        return false;
    CsfStrings strings;
    const int result = loadCsfStrings(bytes, strings);
    if (result != CSF_OK) {
        logFormat(LogCategory::Client, LogLevel::Error, "Game text: %s is not a valid string file (error %d)",
                  path.c_str(), result);
        return false;
    }
    // The table is touched only here, after the parse has succeeded; readStrFile in contrast
    // clears its table before reading.
    storeEntries(strings.entries, false, false, table);
    return true;
}

bool GameTextManager::readStrFile(const std::string& path, Table& table, bool filter)
{
    table.clear();
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes))
        return false;
    std::vector<StringEntry> entries;
    const bool complete = loadStrStrings(bytes, entries);
    // What was parsed is stored even if the file breaks off. The false result lets init reject
    // such a file, while map and extra strings keep the entries.
    storeEntries(entries, true, filter, table);
    if (!complete)
        logFormat(LogCategory::Client, LogLevel::Warn, "Game text: %s ends inside an entry", path.c_str());
    return complete;
}

const GameTextManager::StoredString* GameTextManager::find(const char* label) const
{
    if (m_main.entries.empty())
        return nullptr;
    // The first match wins, so a map string cannot replace a main string with the same label, but
    // it does hide an extra one.
    if (const StoredString* entry = m_main.find(label))
        return entry;
    if (const StoredString* entry = m_map.find(label))
        return entry;
    return m_extra.find(label);
}

const UnicodeString& GameTextManager::missingText(const char* label) const
{
    UnicodeString text;
    text.format(u"MISSING: '%hs'", label);
    // The result is a reference that callers may hold, so each distinct text is kept once and
    // reused: label "X" gives MISSING: 'X' however often it is asked for.
    for (const UnicodeString& kept : m_missing)
        if (kept == text)
            return kept;
    // The limit bounds the memory that unknown labels can take. Beyond it the texts share one
    // slot, so such a reference changes its content with the next unkept label.
    if (m_missing.size() >= MaxKeptMissingTexts) {
        m_unkeptMissing = text;
        return m_unkeptMissing;
    }
    m_missing.push_front(text);
    return m_missing.front();
}

UnicodeString GameTextManager::lookUp(const char* label, bool* found)
{
    if (found != nullptr)
        *found = false;
    // A null label is looked up as the empty one, as the comparison needs a real string.
    if (label == nullptr)
        label = "";
    if (m_main.entries.empty())
        return m_failure;
    if (const StoredString* entry = find(label)) {
        if (found != nullptr)
            *found = true;
        return entry->text;
    }
    return missingText(label);
}

bool GameTextManager::labelExists(const AsciiString& label) const
{
    return find(label.str()) != nullptr;
}

// The pointer leads to a const UnicodeString and is not null even for an unknown label;
// labelExists tells the two cases apart. A pointer to a found text is valid only until its table
// is cleared or reloaded.
const void* GameTextManager::findByName(const AsciiString& name) const
{
    if (m_main.entries.empty())
        return &m_failure;
    if (const StoredString* entry = find(name.str()))
        return &entry->text;
    return &missingText(name.str());
}

// The result lives in a member, so the next call overwrites it. Labels come in index order, main
// before map, and one present in both appears twice; the extra table is not searched.
const std::vector<AsciiString>& GameTextManager::labelsWithPrefix(const AsciiString& prefix)
{
    m_prefixResult.clear();
    const std::size_t length = std::strlen(prefix.str());
    for (const Table* table : {&m_main, &m_map})
        for (const uint32_t entry : table->index) {
            const AsciiString& label = table->entries[entry].label;
            // Unlike the lookups this compares case-sensitively: prefix "GUI:" does not match
            // "gui:Ok". An empty prefix has length 0 and matches all labels.
            if (std::strncmp(label.str(), prefix.str(), length) == 0)
                m_prefixResult.push_back(label);
        }
    return m_prefixResult;
}

void GameTextManager::loadMapStrings(const AsciiString& path)
{
    // Map strings are the only ones read with the language filter on. The old ones are cleared
    // first, so a file that cannot be read leaves the table empty.
    readStrFile(path.str(), m_map, true);
    m_map.sortIndex();
    logFormat(LogCategory::Client, LogLevel::Info, "Game text: %u map strings read from %s",
              static_cast<unsigned>(m_map.entries.size()), path.str());
}

void GameTextManager::unloadMapStrings()
{
    // Pointers that findByName gave out for map labels end here.
    m_map.clear();
}

// The map table is left alone, as it has its own load and unload calls.
void GameTextManager::deinit()
{
    m_main.clear();
    m_extra.clear();
    m_missing.clear();
    m_unkeptMissing.clear();
    m_initialized = false;
}

void GameTextManager::installTextLookup(LogicToClient& queue)
{
    // The lookup goes through the global pointer when it runs and captures no manager, so it may
    // outlive this one. With no manager the label itself serves as the text.
    queue.setTextLookup([](const AsciiString& label) {
        if (TheGameText != nullptr)
            return TheGameText->lookUpString(label);
        UnicodeString text;
        text.setFromAscii(label);
        return text;
    });
}
