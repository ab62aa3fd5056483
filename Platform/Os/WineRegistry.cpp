/*
 * Reads strings from a Wine prefix's registry files and maps Windows drive paths onto the disk.
 * The text of a file is joined into logical lines, its names and data are decoded to UTF-8, and
 * the results go into a map under lower-cased names. A prefix object parses a root's file on the
 * first read of that root and keeps the result, so it does not see later changes on disk. Lookups
 * fold their arguments the same way before searching, and %NAME% parts are filled in at each read,
 * not while parsing.
 */
#include "Platform/Os/WineRegistry.h"

#include "Platform/Os/PathEncoding.h"
#include "Platform/Os/PathLookup.h"
#include "Platform/Os/PathText.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace Os {

namespace {

// Applied to key and value names both when a file is parsed and when a value is looked up. Both
// sides must fold alike, or the map lookups would miss.
std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = asciiLower(c);
    return lower;
}

// Code units of escapes gathered until the next plain byte, then appended as UTF-8 (a surrogate
// without its partner becomes U+FFFD).
class Utf16Sink {
public:
    explicit Utf16Sink(std::string& out) : m_out(out) {}
    // Units still pending when the reading function leaves are written here, so the target string
    // is complete only once the sink is gone.
    ~Utf16Sink() { flush(); }
    // A copy would hold the same pending units and the same target, and both destructors would
    // append them.
    Utf16Sink(const Utf16Sink&) = delete;
    Utf16Sink& operator=(const Utf16Sink&) = delete;

    // The cast loses nothing: four hex digits or two bytes reach at most 0xFFFF, three octal
    // digits at most 0x1FF.
    void unit(std::uint32_t value) { m_units += static_cast<char16_t>(value); }
    // Converts the whole run at once, so that a surrogate pair written as two escapes is joined:
    // \xd83d\xde00 gives the single character U+1F600.
    void flush()
    {
        m_out += narrowPath(m_units);
        m_units.clear();
    }

private:
    std::string& m_out;
    std::u16string m_units;
};

// The value of a hex digit in either case, or -1 for any other character, which callers use to
// find where the digits end.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads Wine's escaped text from `pos` up to the unescaped `terminator`, leaving `pos` after it.
// Escapes: \a \b \e \f \n \r \t \v, \xH to \xHHHH (a UTF-16 unit), \o to \ooo (octal unit), and a
// backslash before any other character makes it literal. Other bytes are copied as they are.
// False when the text ends before the terminator.
bool readEscaped(std::string_view line, std::size_t& pos, char terminator, std::string& out)
{
    Utf16Sink units(out);
    while (pos < line.size()) {
        const char c = line[pos++];
        // An escaped terminator does not get here, because the escape code below consumes the byte
        // after a backslash: a\"b" reads as a"b.
        if (c == terminator)
            return true;
        // A backslash that is the last byte has nothing to escape and is copied like a plain byte.
        if (c != '\\' || pos == line.size()) {
            // Pending units stand before this byte in the text, so they must be written first.
            units.flush();
            out += c;
            continue;
        }
        const char e = line[pos++];
        switch (e) {
        case 'a': units.unit(0x07); break;
        case 'b': units.unit(0x08); break;
        case 'e': units.unit(0x1B); break;
        case 'f': units.unit(0x0C); break;
        case 'n': units.unit(0x0A); break;
        case 'r': units.unit(0x0D); break;
        case 't': units.unit(0x09); break;
        case 'v': units.unit(0x0B); break;
        case 'x': {
            std::uint32_t value = 0;
            int digits = 0;
            // Stops after four digits, so in \x00e9a the unit is 0x00E9 and the "a" is plain text.
            while (digits < 4 && pos < line.size() && hexDigit(line[pos]) >= 0)
                value = value * 16 + static_cast<std::uint32_t>(hexDigit(line[pos++])), ++digits;
            // Without a hex digit this is a backslash before an ordinary character, so the "x"
            // itself is kept.
            if (digits == 0) {
                units.flush();
                out += 'x';
            } else {
                units.unit(value);
            }
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                std::uint32_t value = static_cast<std::uint32_t>(e - '0');
                // The first digit is already in `value`, so at most two more are taken: \101 goes
                // 1, 8, 65 and gives "A".
                for (int digits = 1; digits < 3 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7'; ++digits)
                    value = value * 8 + static_cast<std::uint32_t>(line[pos++] - '0');
                units.unit(value);
            } else {
                units.flush();
                out += e;
            }
        }
    }
    // `out` may hold part of the text here; callers use it only when the result is true.
    return false;
}

// "hex(2):" data: comma-separated bytes forming UTF-16LE text; an odd last byte is dropped.
std::optional<std::string> readHexUtf16(std::string_view data)
{
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
    while (pos < data.size()) {
        while (pos < data.size() && (data[pos] == ' ' || data[pos] == '\t' || data[pos] == ','))
            ++pos;
        if (pos == data.size())
            break;
        // A byte needs two digits. A lone one, as in "4,00", makes the whole value unreadable, not
        // just that byte.
        const int high = hexDigit(data[pos]);
        const int low = pos + 1 < data.size() ? hexDigit(data[pos + 1]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        pos += 2;
    }
    std::string text;
    {
        // The inner scope ends the sink before the return. Otherwise `text` would be moved into
        // the result first and the units appended too late.
        Utf16Sink units(text);
        // Low byte first: 43,00,3a,00 gives the units 0x0043 and 0x003A, "C:". A closing 00,00
        // becomes a NUL, which parseRegistryFile cuts off.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            units.unit(static_cast<std::uint32_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return text;
}

// The logical lines of the text: "\r\n" or "\n" ends a line, and a line ending in '\' goes on with
// the next one, whose leading blanks are dropped (hex data is written that way).
std::vector<std::string> logicalLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;
    bool continuing = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // The '\r' has to go before the test for a trailing backslash, or a continued line in a
        // "\r\n" file would not be recognised.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (continuing) {
            const std::size_t first = line.find_first_not_of(" \t");
            line = first == std::string_view::npos ? std::string_view() : line.substr(first);
        }
        current += line;
        continuing = !current.empty() && current.back() == '\\';
        if (continuing) {
            current.pop_back();
            continue;
        }
        lines.push_back(std::move(current));
        // A moved-from string has no specified content, so it is emptied before the next line is
        // gathered.
        current.clear();
    }
    // Only text that ends in a continuation is left over here; a last line without '\n' was
    // already added in the loop.
    if (!current.empty())
        lines.push_back(std::move(current));
    return lines;
}

// A file that cannot be opened gives empty text, which parses to an empty map, so a missing prefix
// looks like one without values.
std::string readFileText(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return {};
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The error code overload reports a missing or unreadable path as false instead of throwing. Links
// are followed, which the "dosdevices" entries rely on.
bool isDirectory(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

EnvironmentLookup processEnvironment()
{
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr)
            return std::nullopt;
        // Copied, since the pointer from getenv may not outlive a later change of the environment.
        // A variable that is set but empty gives an empty string, not none.
        return std::string(value);
    };
}

RegistryFile parseRegistryFile(std::string_view text)
{
    RegistryFile file;
    // Points into `file`. Map nodes stay in place when others are inserted, so the pointer holds
    // until the next header.
    std::map<std::string, RegistryValue>* key = nullptr;
    for (const std::string& line : logicalLines(text)) {
        std::size_t pos = 0;
        if (line.starts_with('[')) {
            std::string name;
            pos = 1;
            // A header without its ']' clears the key, so the values below it are dropped instead
            // of joining the previous key. A repeated header goes on filling the same key.
            key = readEscaped(line, pos, ']', name) ? &file[lowerAscii(name)] : nullptr;
            continue;
        }
        if (key == nullptr)
            continue;
        std::string valueName;
        // '@' leaves the name empty, and the default value is stored under that empty name;
        // readString turns "@" into the same.
        if (line.starts_with('@')) {
            pos = 1;
        } else if (line.starts_with('"')) {
            pos = 1;
            if (!readEscaped(line, pos, '"', valueName))
                continue;
        } else {
            continue; // comments, options, blank lines
        }
        if (pos >= line.size() || line[pos] != '=')
            continue;
        const std::string_view data = std::string_view(line).substr(pos + 1);
        RegistryValue value;
        std::optional<std::string> decoded;
        if (data.starts_with('"') || data.starts_with("str(2):\"")) {
            value.expand = !data.starts_with('"');
            // Skips past the opening quote: 8 characters for str(2):" and 1 for a plain quote.
            std::size_t from = value.expand ? 8 : 1;
            std::string textValue;
            if (readEscaped(data, from, '"', textValue))
                decoded = std::move(textValue);
        } else if (data.starts_with("hex(2):")) {
            value.expand = true;
            decoded = readHexUtf16(data.substr(7));
        }
        // Any other type is no string value; a later line of the name replaces the earlier one.
        const std::string lowerName = lowerAscii(valueName);
        // Erasing lets a later number or unreadable string of the same name hide the earlier
        // string, as a later string would replace it.
        if (!decoded) {
            key->erase(lowerName);
            continue;
        }
        // Without a NUL, find gives npos and the whole text is kept.
        value.text = decoded->substr(0, decoded->find('\0'));
        (*key)[lowerName] = std::move(value);
    }
    return file;
}

std::string expandEnvironmentText(std::string_view text, const EnvironmentLookup& lookup)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('%', pos);
        // With no opening '%' this is npos too, so the one test below covers both a missing and a
        // lone '%'.
        const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            out += text.substr(pos);
            break;
        }
        out += text.substr(pos, open - pos);
        const std::string name(text.substr(open + 1, close - open - 1));
        // "%%" has no name between the signs and is copied unchanged without a lookup.
        const std::optional<std::string> value = name.empty() ? std::nullopt : lookup(name);
        // The closing '%' is consumed even for an unknown name: in "%A%B%" with A unset, "%A%" is
        // copied and "B%" stays plain text. A filled-in value is not scanned again.
        out += value ? *value : std::string(text.substr(open, close - open + 1));
        pos = close + 1;
    }
    return out;
}

WinePrefix::WinePrefix(std::string folder, std::string home, EnvironmentLookup lookup)
    : m_folder(std::move(folder)), m_home(std::move(home)), m_lookup(std::move(lookup))
{}

std::unique_ptr<WinePrefix> WinePrefix::fromEnvironment(const EnvironmentLookup& lookup)
{
    const std::string home = lookup("HOME").value_or("");
    std::optional<std::string> prefix = lookup("WINEPREFIX");
    // An empty WINEPREFIX counts as unset.
    if (!prefix || prefix->empty())
        prefix = home + "/.wine";
    return std::make_unique<WinePrefix>(*prefix, home, lookup);
}

const RegistryFile& WinePrefix::file(RegistryRoot root) const
{
    // Each root has its own cache, which is never reset, so the returned reference lives as long
    // as the object. A missing file is cached as an empty map and not tried again.
    std::optional<RegistryFile>& cached = root == RegistryRoot::LocalMachine ? m_machine : m_user;
    if (!cached)
        cached = parseRegistryFile(
            readFileText(m_folder + (root == RegistryRoot::LocalMachine ? "/system.reg" : "/user.reg")));
    return *cached;
}

std::optional<std::string> WinePrefix::readString(RegistryRoot root, std::string_view subKey,
                                                  std::string_view valueName) const
{
    const RegistryFile& values = file(root);
    std::string keyName = lowerAscii(subKey);
    // Parsed key names carry no closing backslash unless the file wrote one, so "Software\Foo\" is
    // looked up as "software\foo".
    while (!keyName.empty() && keyName.back() == '\\')
        keyName.pop_back();
    const std::string name = valueName == "@" ? std::string() : lowerAscii(valueName);
    // An empty text counts as missing and goes on to the fallback below.
    if (const auto key = values.find(keyName); key != values.end())
        if (const auto value = key->second.find(name); value != key->second.end() && !value->second.text.empty())
            return value->second.expand ? expandEnvironmentText(value->second.text, m_lookup) : value->second.text;
    // Reached only when the prefix gave no text, so a path in user.reg wins. The fallback is a
    // disk path without a drive letter, which diskPathOf returns unchanged.
    if (root == RegistryRoot::CurrentUser && keyName == "software\\valve\\steam" && name == "steampath")
        return nativeSteamRoot();
    return std::nullopt;
}

std::optional<std::string> WinePrefix::nativeSteamRoot() const
{
    // With an empty home the candidates would start at the disk's root.
    if (m_home.empty())
        return std::nullopt;
    for (const char* relative :
         {"/.steam/steam", "/.local/share/Steam", "/.var/app/com.valvesoftware.Steam/.local/share/Steam"}) {
        const std::string root = m_home + relative;
        if (isDirectory(root))
            return root;
    }
    return std::nullopt;
}

std::optional<std::string> WinePrefix::diskPathOf(std::string_view windowsPath) const
{
    // The long-path prefix has to go first, since the drive letter is looked for at the start of
    // the text.
    const std::string text = withoutLongPathPrefix(windowsPath);
    if (!hasDriveLetter(text))
        return text;
    const char letter = asciiLower(text[0]);
    std::string drive = m_folder + "/dosdevices/" + letter + ":";
    if (!isDirectory(drive)) {
        // Only drive c has a second place to look; for any other letter a missing or dangling link
        // means no such drive.
        if (letter != 'c' || !isDirectory(m_folder + "/drive_c"))
            return std::nullopt;
        drive = m_folder + "/drive_c";
    }
    // Drops the drive and all separators after it, leaving a relative path. "C:" and "C:\" leave
    // nothing and give the drive's own folder.
    std::string_view rest = std::string_view(text).substr(2);
    while (!rest.empty() && isPathSeparator(rest.front()))
        rest.remove_prefix(1);
    if (rest.empty())
        return drive;
    if (std::optional<std::string> spelled = resolvePathForWriting(drive, rest))
        return spelled;
    return drive + "/" + withForwardSlashes(rest); // ".." parts: left for the disk to resolve
}

} // namespace Os
