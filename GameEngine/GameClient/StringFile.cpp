/*
 * Turns the bytes of a CSF or STR file into StringEntry records and tidies raw texts. The CSF path
 * checks the header, then walks the label records with a ByteCursor whose reads are unchecked, so
 * a size test has to come before them. The STR path goes line by line and hands a quoted text to
 * parseStrQuotedText, which continues from the same byte position and may run over several lines.
 * STR texts keep their backslashes here; unescapeStrText and foldBlanks are separate steps for the
 * caller.
 */
#include "GameEngine/GameClient/StringFile.h"

#include <cstring>

namespace {

// The tags are compared as raw file bytes, so they read backwards: the bytes ' ', 'F', 'S', 'C'
// are "CSF " when taken as a little-endian 32-bit value.
constexpr char CSF_MAGIC[4] = {' ', 'F', 'S', 'C'};
constexpr char CSF_LABEL_TAG[4] = {' ', 'L', 'B', 'L'};
constexpr char CSF_TEXT_TAG[4] = {' ', 'R', 'T', 'S'};
constexpr char CSF_SPEECH_TAG[4] = {'W', 'R', 'T', 'S'};

// A bounded little-endian reader over the file's bytes.
class ByteCursor {
public:
    explicit ByteCursor(std::span<const uint8_t> data) : m_data(data) {}
    // The position must never pass the end: the subtraction is unsigned and would wrap to a huge
    // count, which would let every later size test succeed.
    std::size_t remaining() const { return m_data.size() - m_position; }
    std::size_t position() const { return m_position; }
    void seek(std::size_t position) { m_position = position; }
    // The caller has checked that four bytes remain.
    uint32_t u32()
    {
        const uint8_t* p = m_data.data() + m_position;
        m_position += 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    // Needs four remaining bytes and does not advance; the caller skips the tag once it is
    // accepted.
    bool tagIs(const char (&tag)[4]) const { return std::memcmp(m_data.data() + m_position, tag, 4) == 0; }
    const uint8_t* here() const { return m_data.data() + m_position; }
    void skip(std::size_t count) { m_position += count; }

private:
    std::span<const uint8_t> m_data;
    std::size_t m_position = 0;
};

// Bytes up to the first zero byte, if any.
std::string bytesToZero(const uint8_t* bytes, std::size_t length)
{
    // Only the returned string is shortened. The callers still skip the full stored length, so
    // bytes after the zero do not shift the next record.
    const void* zero = std::memchr(bytes, 0, length);
    if (zero != nullptr)
        length = static_cast<std::size_t>(static_cast<const uint8_t*>(zero) - bytes);
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// Reads one string record of a label; the first string's text and speech name go into entry.
int readCsfString(ByteCursor& cursor, StringEntry& entry, bool first)
{
    if (cursor.remaining() <= 3)
        return CSF_TRUNCATED;
    const bool withSpeech = cursor.tagIs(CSF_SPEECH_TAG);
    if (!withSpeech && !cursor.tagIs(CSF_TEXT_TAG))
        return CSF_BAD_TAG;
    cursor.skip(4);
    if (cursor.remaining() < 4)
        return CSF_TRUNCATED;
    const uint32_t length = cursor.u32();
    if (length > CSF_MAX_TEXT_LENGTH)
        return CSF_TOO_LONG;
    if (cursor.remaining() < std::size_t(length) * 2)
        return CSF_TRUNCATED;
    if (first) {
        const uint8_t* units = cursor.here();
        entry.text.clear();
        for (uint32_t i = 0; i < length; ++i) {
            // Units are stored low byte first with every bit inverted: the bytes BE FF give
            // 0xFFBE, which becomes 0x0041, 'A'. The end test looks at the unit before inversion.
            const char16_t stored = char16_t(units[2 * i] | units[2 * i + 1] << 8);
            if (stored == 0)
                break;
            entry.text.push_back(char16_t(~stored));
        }
    }
    // Skips the whole text even when a zero unit ended it early or when it is not the first
    // string, so the cursor lands on the speech length or the next record.
    cursor.skip(std::size_t(length) * 2);
    if (withSpeech) {
        if (cursor.remaining() < 4)
            return CSF_TRUNCATED;
        const uint32_t speechLength = cursor.u32();
        if (speechLength > CSF_MAX_SPEECH_LENGTH)
            return CSF_TOO_LONG;
        if (cursor.remaining() < speechLength)
            return CSF_TRUNCATED;
        if (first)
            entry.speech = bytesToZero(cursor.here(), speechLength);
        cursor.skip(speechLength);
    }
    return CSF_OK;
}

bool isBlank(unsigned char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

bool isSpeechCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The characters of the opening line's rest, then those of the file data.
class QuotedTextSource {
public:
    QuotedTextSource(std::string_view lineRest, std::span<const uint8_t> data, std::size_t& position)
        : m_lineRest(lineRest), m_data(data), m_position(position)
    {}
    // The next character, or -1 at the end of the data.
    int next()
    {
        // The cast keeps bytes from 0x80 up positive, so none can be mistaken for the -1 that
        // marks the end.
        if (m_restPosition < m_lineRest.size())
            return static_cast<unsigned char>(m_lineRest[m_restPosition++]);
        if (m_position < m_data.size())
            return m_data[m_position++];
        return -1;
    }
    int peek()
    {
        if (m_restPosition < m_lineRest.size())
            return static_cast<unsigned char>(m_lineRest[m_restPosition]);
        if (m_position < m_data.size())
            return m_data[m_position];
        return -1;
    }

private:
    std::string_view m_lineRest;
    std::size_t m_restPosition = 0;
    std::span<const uint8_t> m_data;
    // A reference to the caller's position: it moves only for characters taken from the data, not
    // for those of the line rest.
    std::size_t& m_position;
};

// Reads one line of an STR file into line (untrimmed, without its line feed). False at the end of
// the data.
bool readStrLine(std::span<const uint8_t> data, std::size_t& position, std::string& line)
{
    line.clear();
    if (position >= data.size())
        return false;
    bool cut = false;
    std::size_t taken = 0;
    // A line over the limit is returned in pieces, the remainder coming back as the next line. The
    // line feed is not counted, so after exactly 10238 characters it is still unread and the next
    // call yields an empty line.
    while (position < data.size() && taken < STR_MAX_LINE_LENGTH) {
        const uint8_t c = data[position++];
        if (c == '\n')
            return true;
        ++taken;
        // The rest of the line after a zero byte is dropped but still consumed and counted, so the
        // next call starts behind it.
        if (c == 0)
            cut = true;
        if (!cut)
            line.push_back(static_cast<char>(c));
    }
    return true;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

int loadCsfStrings(std::span<const uint8_t> data, CsfStrings& result)
{
    result.entries.clear();
    result.version = 0;
    result.languageId = -1;
    // The magic is tested before the size, so a 10-byte file with other leading bytes is
    // CSF_BAD_MAGIC, while one with the right magic, or any file under four bytes, is
    // CSF_TOO_SHORT.
    if (data.size() >= 4 && std::memcmp(data.data(), CSF_MAGIC, 4) != 0)
        return CSF_BAD_MAGIC;
    if (data.size() < CSF_HEADER_SIZE)
        return CSF_TOO_SHORT;

    ByteCursor cursor(data);
    cursor.skip(4);
    result.version = static_cast<int32_t>(cursor.u32());
    const uint32_t labelCount = cursor.u32();
    // Version and label count occupy bytes 4 to 11; bytes 12 to 19 are passed over unread, and the
    // language id sits at 20.
    cursor.seek(20);
    if (result.version > 1)
        result.languageId = static_cast<int32_t>(cursor.u32());
    // A label record takes at least 12 bytes: tag, string count and label length. A 60-byte file
    // can therefore hold at most (60 - 24) / 12 = 3 labels, and this bound also keeps a false
    // count from reserving huge memory below.
    if ((labelCount & 0x80000000u) != 0 || labelCount > (data.size() - CSF_HEADER_SIZE) / 12)
        return CSF_BAD_LABEL_COUNT;
    result.entries.reserve(labelCount);

    cursor.seek(CSF_HEADER_SIZE);
    // One to three bytes left over at the end are ignored, and fewer labels than the header
    // announces still give CSF_OK; only more labels are an error.
    while (cursor.remaining() >= 4) {
        if (!cursor.tagIs(CSF_LABEL_TAG))
            return CSF_BAD_TAG;
        if (result.entries.size() >= labelCount)
            return CSF_BAD_LABEL_COUNT;
        if (cursor.remaining() < 12)
            return CSF_TRUNCATED;
        cursor.skip(4);
        const uint32_t stringCount = cursor.u32();
        const uint32_t labelLength = cursor.u32();
        if (labelLength > CSF_MAX_LABEL_LENGTH)
            return CSF_TOO_LONG;
        if (labelLength > cursor.remaining())
            return CSF_TRUNCATED;
        StringEntry entry;
        entry.label = bytesToZero(cursor.here(), labelLength);
        cursor.skip(labelLength);
        // Every string record takes at least eight bytes, so a count the data cannot hold ends in
        // CSF_TRUNCATED after at most size / 8 rounds.
        for (uint32_t i = 0; i < stringCount; ++i) {
            // Later strings are parsed as well, since their lengths are the only way to find the
            // next label. An error here drops the label being read, because it is appended only
            // after its last string.
            const int status = readCsfString(cursor, entry, i == 0);
            if (status != CSF_OK)
                return status;
        }
        // Set for CSF labels too: true as soon as one string record followed, even if its text is
        // empty.
        entry.hasText = stringCount > 0;
        result.entries.push_back(std::move(entry));
    }
    return CSF_OK;
}

// The result is a view into the caller's characters and is valid only as long as they are.
std::string_view trimBlanks(std::string_view line)
{
    while (!line.empty() && isBlank(static_cast<unsigned char>(line.front())))
        line.remove_prefix(1);
    while (!line.empty() && isBlank(static_cast<unsigned char>(line.back())))
        line.remove_suffix(1);
    return line;
}

void parseStrQuotedText(std::string_view lineRest, std::span<const uint8_t> data, std::size_t& position,
                        std::u16string& text, std::string& speech)
{
    text.clear();
    speech.clear();
    QuotedTextSource source(lineRest, data, position);

    bool escaped = false;
    bool stored = true; // false after a zero byte: the search for the closing quote goes on
    for (std::size_t scanned = 0; scanned < STR_MAX_TEXT_SCAN; ++scanned) {
        const int c = source.next();
        if (c < 0)
            return; // the end of the data ends the text; no speech name
        if (!escaped && c == '"')
            break;
        // A backslash escapes just the next character, so \" does not close the text, but in \\"
        // the second backslash is itself escaped and the quote closes it. The backslashes are
        // stored as they come.
        escaped = !escaped && c == '\\';
        if (c == 0)
            stored = false;
        // A real line break inside the quotes becomes a space, which lets a text span several
        // lines; a break meant for display is written as backslash and n.
        if (stored)
            text.push_back(c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f' ? u' ' : char16_t(c));
    }
    int c = source.peek();
    // The line feed is not among the skipped characters, so a speech name counts only on the line
    // of the closing quote.
    while (c == '\t' || c == 11 || c == 12 || c == 13 || c == ' ' || c == '=') {
        source.next();
        c = source.peek();
    }
    while (c >= 0 && isSpeechCharacter(static_cast<unsigned char>(c)) && speech.size() < STR_MAX_SPEECH_LENGTH) {
        speech.push_back(static_cast<char>(c));
        source.next();
        c = source.peek();
    }
    // A name that ends in a digit gets an 'e' appended: "unit07" becomes "unit07e".
    if (!speech.empty() && speech.back() >= '0' && speech.back() <= '9')
        speech.push_back('e');
    // The rest of the line is dropped.
    for (c = source.next(); c >= 0 && c != '\n'; c = source.next()) {
    }
}

bool loadStrStrings(std::span<const uint8_t> data, std::vector<StringEntry>& entries)
{
    entries.clear();
    std::size_t position = 0;
    std::string line;
    for (;;) {
        std::string_view trimmed;
        for (;;) {
            if (!readStrLine(data, position, line))
                return true;
            trimmed = trimBlanks(line);
            // Comment lines are recognised only here, between entries. Inside an entry, a line
            // that is neither quoted nor END is ignored.
            if (!trimmed.empty() && !trimmed.starts_with("//"))
                break;
        }
        StringEntry entry;
        // Copies the label, because the view points into line, which the next read overwrites.
        entry.label.assign(trimmed);
        for (;;) {
            if (!readStrLine(data, position, line)) {
                entries.push_back(std::move(entry));
                return false;
            }
            trimmed = trimBlanks(line);
            if (trimmed.starts_with('"')) {
                // The first quoted text of an entry stands; a later quoted line is passed over.
                if (!entry.hasText) {
                    std::string rest(trimmed.substr(1));
                    // readStrLine removed the line feed. Without it the search for the line's end
                    // would run on into the next line of the data and swallow it.
                    rest.push_back('\n');
                    parseStrQuotedText(rest, data, position, entry.text, entry.speech);
                    entry.hasText = true;
                }
            } else if (equalsNoCase(trimmed, "END")) {
                entries.push_back(std::move(entry));
                break;
            }
        }
    }
}

std::u16string unescapeStrText(std::u16string_view text)
{
    if (text.size() > STR_MAX_TEXT_SCAN)
        text = text.substr(0, STR_MAX_TEXT_SCAN);
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'\\') {
            result.push_back(c);
            continue;
        }
        if (++i == text.size())
            break; // a backslash at the very end is dropped
        const char16_t escaped = text[i];
        result.push_back(escaped == u'n' ? u'\n' : escaped == u't' ? u'\t' : escaped);
    }
    return result;
}

// For example, "  a  b", a space, a line feed, then " c " becomes "a b", the line feed, "c".
std::u16string foldBlanks(std::u16string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    for (const char16_t c : text) {
        if (c == u' ') {
            if (result.empty() || result.back() == u' ' || result.back() == u'\t' || result.back() == u'\n')
                continue;
            result.push_back(c);
        } else if (c == u'\t' || c == u'\n') {
            // One removal is enough, since the branch above never lets two spaces stand side by
            // side.
            if (!result.empty() && result.back() == u' ')
                result.pop_back();
            result.push_back(c);
        } else {
            result.push_back(c);
        }
    }
    if (!result.empty() && result.back() == u' ')
        result.pop_back();
    return result;
}
