/*
 * Turns a mods folder and its mod.txt files into FoundMod records, and converts mod lists between
 * their text form and vectors of names. scanModFolders reads a manifest for each mod through the
 * disk overload of readModManifest, which fetches the bytes and hands them to parseModManifest.
 * Parsing has no failure result: trouble is collected in the manifest's problems text, and a bad
 * line does not stop the lines after it. Two separators are in use: the active list is split and
 * joined at ';', the lists that are compared and displayed are split at ','. Nothing is kept
 * between calls.
 */
#include "GameEngine/FileSystem/Mods.h"

#include "GameEngine/FileSystem/BigSource.h"
#include "GameEngine/FileSystem/ZipSource.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathLookup.h"
#include "Platform/Os/PathText.h"

#include <cstdio>

namespace {

// The result is a view into the caller's text and must not outlive it. Text made of blanks alone
// gives an empty view. For " ab " first is 1 and last is 2, so the length is 2.
std::string_view trimmed(std::string_view text, std::string_view blanks = " \t\r\n")
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// A string_view need not end in a zero byte, so a std::string copy supplies one for c_str().
AsciiString toAscii(std::string_view text)
{
    return AsciiString(std::string(text).c_str(), static_cast<int>(text.size()));
}

void addProblem(ModManifest& manifest, const std::string& text)
{
    if (!manifest.problems.isEmpty())
        manifest.problems.concat("; ");
    manifest.problems.concat(text.c_str());
    ++manifest.problemCount;
}

// n separators give n + 1 parts: "a;;b" gives "a", "" and "b", and an empty text gives one empty
// part. Callers have to deal with empty parts themselves. The parts are views into text.
std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // The end counts as a separator and closes the last part; testing it first keeps text[i]
        // within range.
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

} // namespace

ModManifest parseModManifest(std::string_view text)
{
    ModManifest manifest;
    // An oversized text is refused whole, with no field read: 65536 bytes still pass, 65537 do
    // not. The message spells the limit out, so it has to change together with MAX_MANIFEST_BYTES.
    if (text.size() > MAX_MANIFEST_BYTES) {
        addProblem(manifest, "file larger than 64 KiB");
        return manifest;
    }
    // trimmed does not remove the byte-order mark, so left in place it would become part of the
    // first key and make that key unknown.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    int lineNumber = 0;
    for (std::string_view line : splitAt(text, '\n')) {
        // Counted before any line is skipped, so the number in a problem matches the line in a
        // text editor.
        ++lineNumber;
        // Also removes the '\r' that splitting at '\n' leaves on CRLF lines.
        line = trimmed(line);
        if (line.empty() || line.front() == ';')
            continue;
        // The first '=' divides the line, so a value may contain more of them: "description = a=b"
        // gives "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            addProblem(manifest, "line " + std::to_string(lineNumber) + " without '='");
            continue;
        }
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (Os::equalsIgnoringAsciiCase(key, "name")) {
            manifest.displayName = toAscii(value);
        } else if (Os::equalsIgnoringAsciiCase(key, "version")) {
            manifest.version = toAscii(value);
        } else if (Os::equalsIgnoringAsciiCase(key, "author")) {
            manifest.author = toAscii(value);
        } else if (Os::equalsIgnoringAsciiCase(key, "description")) {
            manifest.description = toAscii(value);
        } else if (Os::equalsIgnoringAsciiCase(key, "game")) {
            // An unknown value leaves game as it was, either the default or what an earlier line
            // set.
            if (Os::equalsIgnoringAsciiCase(value, "any") || value == "0")
                manifest.game = MOD_GAME_ANY;
            else if (Os::equalsIgnoringAsciiCase(value, "base") || value == "1")
                manifest.game = MOD_GAME_BASE;
            else if (Os::equalsIgnoringAsciiCase(value, "expansion") || value == "2")
                manifest.game = MOD_GAME_EXPANSION;
            else
                addProblem(manifest, "unknown game '" + std::string(value) + "'");
        } else {
            addProblem(manifest, "unknown key '" + std::string(key) + "'");
        }
    }
    return manifest;
}

ModManifest readModManifest(const Engine::Vfs::ArchiveSource& source)
{
    const Engine::Vfs::ArchiveEntry* entry = source.findEntry(MOD_MANIFEST_NAME);
    if (entry == nullptr)
        return {};
    // The entry is not even opened. Blanks one byte over the limit make parseModManifest report
    // its own size problem, so that message exists in one place.
    if (entry->size > MAX_MANIFEST_BYTES)
        return parseModManifest(std::string(MAX_MANIFEST_BYTES + 1, ' '));
    File* file = source.openEntry(*entry, File::READ);
    if (file == nullptr)
        return {};
    std::size_t bytes = 0;
    const std::unique_ptr<char[]> data = file->readEntireAndClose(&bytes);
    // The bytes belong to data by now, so the file object can go before they are parsed.
    delete file;
    return parseModManifest(data ? std::string_view(data.get(), bytes) : std::string_view());
}

// For an archive the extension picks the reader, and whatever is not "zip" is mounted as a BIG
// file. A failed mount gives a default manifest with no problem noted.
ModManifest readModManifest(const std::string& diskPath, bool isArchive)
{
    if (isArchive) {
        std::shared_ptr<Engine::Vfs::ArchiveSource> source;
        if (Os::equalsIgnoringAsciiCase(Os::extensionOf(diskPath), "zip"))
            source = Engine::Vfs::ZipSource::mountFile(diskPath);
        else
            source = Engine::Vfs::BigSource::mountFile(diskPath);
        return source ? readModManifest(*source) : ModManifest();
    }
    const std::optional<std::string> path = Os::resolvePathIgnoringCase(diskPath, MOD_MANIFEST_NAME);
    if (!path)
        return {};
    Os::FileHandle handle = Os::openFileByPath(*path, "rb");
    if (!handle)
        return {};
    // The extra byte shows an oversized file without asking for its size: a read that fills the
    // buffer is over the limit, and parseModManifest then refuses it.
    std::string text(MAX_MANIFEST_BYTES + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), handle.get()));
    return parseModManifest(text);
}

std::vector<FoundMod> scanModFolders(std::string_view folder)
{
    std::vector<FoundMod> mods;
    const std::string base = Os::diskPath(folder);
    for (const Os::FolderEntry& entry : Os::listFolder(base, "*")) {
        const std::string_view extension = Os::extensionOf(entry.name);
        // A folder named "x.zip" is still handled as a folder.
        const bool archive = !entry.isFolder && (Os::equalsIgnoringAsciiCase(extension, "big") ||
                                                 Os::equalsIgnoringAsciiCase(extension, "zip"));
        if (!entry.isFolder && !archive)
            continue;
        FoundMod mod;
        // An archive keeps its extension in the name, so the active list has to say "a.big", not
        // "a", for pairActiveMods to find it.
        mod.name = entry.name.c_str();
        mod.diskPath = base.empty() || base.back() == '/' ? base + entry.name : base + "/" + entry.name;
        mod.isArchive = archive;
        const ModManifest manifest = readModManifest(mod.diskPath, archive);
        mod.displayName = manifest.displayName.isEmpty() ? mod.name : manifest.displayName;
        mod.version = manifest.version;
        mod.author = manifest.author;
        mod.description = manifest.description;
        mod.game = manifest.game;
        mod.problems = manifest.problems;
        mods.push_back(std::move(mod));
    }
    return mods;
}

std::vector<AsciiString> splitModList(std::string_view text)
{
    std::vector<AsciiString> names;
    for (const std::string_view part : splitAt(text, ';')) {
        const std::string_view name = trimmed(part);
        if (name.empty())
            continue;
        bool seen = false;
        // The first spelling is kept: "A; b;a" gives "A" and "b".
        for (const AsciiString& earlier : names)
            seen = seen || Os::equalsIgnoringAsciiCase(earlier.str(), name);
        if (!seen)
            names.push_back(toAscii(name));
    }
    return names;
}

AsciiString joinModList(const std::vector<AsciiString>& names)
{
    AsciiString text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text.concat(';');
        text.concat(names[i]);
    }
    return text;
}

// The pairs point into found, so that vector must outlive them and stay unchanged.
std::vector<ActiveModPair> pairActiveMods(const std::vector<FoundMod>& found, const std::vector<AsciiString>& names,
                                          int game)
{
    std::vector<ActiveModPair> pairs;
    for (const AsciiString& name : names) {
        ActiveModPair pair;
        pair.name = name;
        // The loop runs on after a match, so the last of several equal names wins.
        for (const FoundMod& mod : found)
            if (Os::equalsIgnoringAsciiCase(mod.name.str(), name.str()))
                pair.mod = &mod;
        // MISSING is decided first because the next test reads through pair.mod. OTHER_GAME needs
        // a definite game on both sides.
        if (pair.mod == nullptr)
            pair.state = ActiveModPair::MISSING;
        else if (game != MOD_GAME_ANY && pair.mod->game != MOD_GAME_ANY && pair.mod->game != game)
            pair.state = ActiveModPair::OTHER_GAME;
        pairs.push_back(pair);
    }
    return pairs;
}

// Order matters: "a,b" and "b,a" do not match.
bool modListsMatch(std::string_view a, std::string_view b)
{
    // An empty text stands for no entries, where splitAt would give one empty part.
    const std::vector<std::string_view> first = a.empty() ? std::vector<std::string_view>() : splitAt(a, ',');
    const std::vector<std::string_view> second = b.empty() ? std::vector<std::string_view>() : splitAt(b, ',');
    if (first.size() != second.size())
        return false;
    for (std::size_t i = 0; i < first.size(); ++i)
        if (!Os::equalsIgnoringAsciiCase(trimmed(first[i]), trimmed(second[i])))
            return false;
    return true;
}

AsciiString formatModListForDisplay(std::string_view list)
{
    std::string text;
    int leftOut = 0;
    if (!list.empty()) {
        for (const std::string_view raw : splitAt(list, ',')) {
            const std::string_view entry = trimmed(raw);
            const std::size_t at = entry.find('@');
            std::string shown(entry.substr(0, at));
            // "name@" with nothing after the '@' is shown as the bare name.
            if (at != std::string_view::npos && at + 1 < entry.size())
                shown += " " + std::string(entry.substr(at + 1));
            // The 2 is the length of ", ". With 90 characters so far, an entry of 4 makes 96 and
            // stays, while one of 5 makes 97 and is left out.
            const std::size_t length = text.size() + (text.empty() ? 0 : 2) + shown.size();
            // Once an entry is left out all later ones are too, however short, so what is shown is
            // an unbroken start of the list.
            if (leftOut > 0 || length > MAX_MOD_DISPLAY_LENGTH) {
                ++leftOut;
                continue;
            }
            if (!text.empty())
                text += ", ";
            text += shown;
        }
    }
    if (leftOut > 0)
        text += (text.empty() ? "... (+" : ", ... (+") + std::to_string(leftOut) + ")";
    return toAscii(text);
}

// The replaced characters are those that separate entries or split off the version, so an entry
// survives splitting whole: "a,b" with version "1@2" gives "a_b@1_2".
std::string modListEntry(std::string_view name, std::string_view version)
{
    auto clean = [](std::string_view part) {
        std::string text(part);
        for (char& c : text)
            if (c == ',' || c == ';' || c == '@')
                c = '_';
        return text;
    };
    std::string entry = clean(name);
    if (!version.empty())
        entry += "@" + clean(version);
    return entry;
}
