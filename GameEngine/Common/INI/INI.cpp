#include "GameEngine/Common/INI/INI.h"

#include "GameEngine/Common/INI/FieldParseIndex.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FloatingPoint.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/FileSystem/FileName.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/RAMFile.h"
#include "GameEngine/Settings/Xfer.h"

#include <array>
#include <bit>
#include <cstring>
#include <strings.h>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const BlockParse* TheINIBlockTable = nullptr;

namespace {

// Texts of the errors are formatted into this many bytes (MAX_MESSAGE_LENGTH characters kept).
constexpr std::size_t MESSAGE_BUFFER_SIZE = INIException::MAX_MESSAGE_LENGTH + 1;

// Flags per byte value: SEPARATES for the bytes of a separator text (the zero byte never
// separates), ENDS_TOKEN for those and the zero byte that ends the line.
enum SeparatorFlags : uint8_t { SEPARATES = 1, ENDS_TOKEN = 2 };
using SeparatorTable = std::array<uint8_t, 256>;

constexpr SeparatorTable makeSeparatorTable(const char* separators)
{
    SeparatorTable table{};
    table[0] = ENDS_TOKEN;
    for (; *separators != '\0'; ++separators)
        table[static_cast<unsigned char>(*separators)] = SEPARATES | ENDS_TOKEN;
    return table;
}

constexpr SeparatorTable DefaultSeparators = makeSeparatorTable(INI::SEPS);
constexpr SeparatorTable PercentSeparators = makeSeparatorTable(INI::SEPS_PERCENT);
constexpr SeparatorTable ColonSeparators = makeSeparatorTable(INI::SEPS_COLON);
constexpr SeparatorTable QuoteSeparators = makeSeparatorTable(INI::SEPS_QUOTE);

// Cuts the next token of `text` from `position` on: separators before it are skipped and the one
// after it is overwritten with the terminator. Answers null, with `position` at the line's end, when
// only separators are left.
// `length`, when given, receives the token's length.
inline const char* cutLineToken(char* text, uint32_t& position, const SeparatorTable& flags,
                                std::size_t* length = nullptr)
{
    unsigned char* const line = reinterpret_cast<unsigned char*>(text);
    unsigned char* p = line + position;
    while ((flags[*p] & SEPARATES) != 0)
        ++p;
    if (*p == '\0') {
        position = static_cast<uint32_t>(p - line);
        return nullptr;
    }
    unsigned char* const start = p;
    while ((flags[*p] & ENDS_TOKEN) == 0)
        ++p;
    if (length != nullptr)
        *length = static_cast<std::size_t>(p - start);
    if (*p != '\0')
        *p++ = '\0'; // a separator: end the token there and continue after it
    position = static_cast<uint32_t>(p - line);
    return reinterpret_cast<char*>(start);
}

// Eight bytes at a time: 0x80 in each byte of `word` that is zero, exactly (no borrow between bytes).
constexpr uint64_t EachByte = 0x0101010101010101ull;
inline uint64_t zeroBytes(uint64_t word)
{
    constexpr uint64_t low7 = 0x7F * EachByte;
    return ~(((word & low7) + low7) | word) & (0x80 * EachByte);
}

// Copies the text of a line up to its first newline or ';', at most `count` bytes: control
// characters (1 to 31) read as blanks, every other byte stays. Answers the bytes of text, that is
// the position of the newline or ';' when there is one. Whole words are copied, so `to` may receive
// up to fifteen bytes after the text (never more than `count` in all).
uint32_t copyLineText(char* to, const char* from, uint32_t count)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the processor has the vector unit every x86-64 has.
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstPrintable = _mm_set1_epi8(32);
    for (; i + 16 <= count; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const int stops =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, newline), _mm_cmpeq_epi8(bytes, semicolon)));
        // Signed comparison: bytes 1 to 31 are above zero and below 32; bytes from 128 on are negative.
        const __m128i control = _mm_and_si128(_mm_cmpgt_epi8(bytes, zero), _mm_cmplt_epi8(bytes, firstPrintable));
        bytes = _mm_or_si128(_mm_andnot_si128(control, bytes), _mm_and_si128(control, blank));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), bytes);
        if (stops != 0)
            return i + static_cast<uint32_t>(std::countr_zero(static_cast<unsigned>(stops)));
    }
#endif
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, from + i, 8);
        const uint64_t stops = zeroBytes(word ^ ('\n' * EachByte)) | zeroBytes(word ^ (';' * EachByte));
        // A control character is a byte that is not zero with its top three bits zero.
        const uint64_t control = ~zeroBytes(word) & zeroBytes(word & (0xE0 * EachByte)) & (0x80 * EachByte);
        if (control != 0) {
            const uint64_t mask = (control >> 7) * 0xFF;
            word = (word & ~mask) | (mask & (' ' * EachByte));
        }
        std::memcpy(to + i, &word, 8);
        if (stops != 0) {
            // The first byte in memory is the lowest on a little-endian machine, the highest else.
            const int bit =
                std::endian::native == std::endian::little ? std::countr_zero(stops) : std::countl_zero(stops);
            return i + static_cast<uint32_t>(bit / 8);
        }
    }
    for (; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(from[i]);
        if (c == '\n' || c == ';')
            break;
        to[i] = c >= 1 && c <= 31 ? ' ' : static_cast<char>(c);
    }
    return i;
}

// ASCII letters compared without case, as strcasecmp does in the C locale.
bool equalsIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z')
            y += 'a' - 'A';
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

// Exact, case-sensitive equality of two texts; inline, as field names are short.
bool sameText(const char* a, const char* b)
{
    for (; *a == *b; ++a, ++b)
        if (*a == '\0')
            return true;
    return false;
}

// "End" in any case, without a call per line.
bool isEndToken(const char* token)
{
    return (token[0] | 0x20) == 'e' && (token[1] | 0x20) == 'n' && (token[2] | 0x20) == 'd' && token[3] == '\0';
}

// "line 12 of 'Data\INI\Weapon.ini': <what>"
std::string lineDetail(uint32_t line, const AsciiString& fileName, const std::string& what)
{
    return "line " + std::to_string(line) + " of '" + printableText(fileName.str()) + "': " + what;
}

} // namespace

INI::INI(const BlockParse* blockTable) : m_blockTable(blockTable != nullptr ? blockTable : TheINIBlockTable)
{
    m_fileName = "None";
    m_line[0] = '\0';
    m_quoteBuffer[0] = '\0';
}

INI::~INI() = default;

void INI::closeFile()
{
    m_file.reset();
    m_readData = m_readBuffer;
    m_readPos = 0;
    m_bufferFill = 0;
    m_fileName = "None";
    m_loadMode = INI_LOAD_NONE;
    m_lineNumber = 0;
    m_lineContinues = false;
    m_endOfFile = false;
    m_crcFeed = nullptr;
    m_line[0] = '\0';
    m_tokenPos = 0;
}

bool INI::refill()
{
    m_readPos = 0;
    m_bufferFill = 0;
    m_readData = m_readBuffer;
    int bytes = 0;
    if (auto* memory = dynamic_cast<RAMFile*>(m_file.get())) {
        // A file in memory is read in place: the rest of its content at once.
        const int from = memory->position();
        if (from >= 0 && memory->data() != nullptr) {
            bytes = memory->read(nullptr, memory->dataSize() - from);
            m_readData = memory->data() + from;
        }
    } else if (m_file) {
        bytes = m_file->read(m_readBuffer, READ_BUFFER_SIZE);
        if (bytes > READ_BUFFER_SIZE)
            bytes = READ_BUFFER_SIZE;
    }
    if (bytes <= 0) {
        m_readData = m_readBuffer;
        m_endOfFile = true;
        return false;
    }
    m_bufferFill = static_cast<uint32_t>(bytes);
    return true;
}

void INI::readLine()
{
    m_tokenPos = 0;
    if (m_endOfFile) {
        m_line[0] = '\0';
        m_lineLength = 0;
    } else {
        uint32_t stored = 0;                   // characters of the line read, its comment included
        uint32_t visible = MAX_CHARS_PER_LINE; // the text before the first comment
        bool newline = false;
        while (stored < MAX_CHARS_PER_LINE && !newline) {
            if (m_readPos >= m_bufferFill && !refill())
                break;
            // The rest of the line within the buffer: up to a newline, the buffer's end or the limit.
            const char* const from = m_readData + m_readPos;
            uint32_t take = m_bufferFill - m_readPos;
            if (take > MAX_CHARS_PER_LINE - stored)
                take = MAX_CHARS_PER_LINE - stored;
            // Only the text before a comment is kept (a comment's ';' ends the line's text); the
            // comment is read and counts toward the line's limit.
            uint32_t scanned = 0;
            if (visible == MAX_CHARS_PER_LINE) {
                scanned = copyLineText(m_line + stored, from, take);
                if (scanned < take && from[scanned] == ';')
                    visible = stored + scanned;
            }
            if (scanned < take && from[scanned] == '\n') {
                take = scanned;
                newline = true;
            } else if (scanned < take) {
                if (const void* end = std::memchr(from + scanned, '\n', take - scanned)) {
                    take = static_cast<uint32_t>(static_cast<const char*>(end) - from);
                    newline = true;
                }
            }
            stored += take;
            m_readPos += take + (newline ? 1 : 0); // the newline is read, not stored
        }
        m_lineLength = stored < visible ? stored : visible;
        m_line[m_lineLength] = '\0';
        // The rest of a line cut at the length limit keeps the line's number.
        if (!m_lineContinues)
            ++m_lineNumber;
        m_lineContinues = !newline && stored == MAX_CHARS_PER_LINE;
    }
    if (m_crcFeed != nullptr)
        feedChecksum();
}

void INI::feedChecksum()
{
    if (m_crcFeed == nullptr)
        return;
    // The line's text up to its first zero byte: a file's own zero bytes stay in the line.
    const void* zero = std::memchr(m_line, '\0', m_lineLength);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - m_line) : m_lineLength;
    if (length > 0)
        m_crcFeed->xferImplementation(m_line, static_cast<int32_t>(length));
}

const char* INI::nextTokenOrNull(const char* separators)
{
    // The reader's own sets are tested first, so that the common calls cut with a constant table
    // and only another separator text builds one.
    if (separators == nullptr || separators == SEPS)
        return cutLineToken(m_line, m_tokenPos, DefaultSeparators);
    if (separators == SEPS_COLON)
        return cutLineToken(m_line, m_tokenPos, ColonSeparators);
    if (separators == SEPS_PERCENT)
        return cutLineToken(m_line, m_tokenPos, PercentSeparators);
    if (separators == SEPS_QUOTE)
        return cutLineToken(m_line, m_tokenPos, QuoteSeparators);
    const SeparatorTable table = makeSeparatorTable(separators);
    return cutLineToken(m_line, m_tokenPos, table);
}

const char* INI::nextToken(const char* separators)
{
    const char* token = nextTokenOrNull(separators);
    if (token == nullptr)
        throw ERROR_BAD_INI;
    return token;
}

const char* INI::nextLabeledToken(const char* label)
{
    const char* found = cutLineToken(m_line, m_tokenPos, ColonSeparators);
    if (found == nullptr || label == nullptr || !equalsIgnoringCase(found, label))
        throw ERROR_BAD_INI;
    const char* value = cutLineToken(m_line, m_tokenPos, ColonSeparators);
    if (value == nullptr)
        throw ERROR_BAD_INI;
    return value;
}

std::size_t INI::appendBounded(char* buffer, std::size_t used, const char* text, std::size_t length)
{
    if (used >= static_cast<std::size_t>(MAX_CHARS_PER_LINE - 1))
        return used;
    const std::size_t room = MAX_CHARS_PER_LINE - 1 - used;
    const std::size_t take = length < room ? length : room;
    std::memcpy(buffer + used, text, take);
    buffer[used + take] = '\0';
    return used + take;
}

std::size_t INI::removeTrailingQuote(char* buffer, std::size_t length)
{
    if (length > 0 && buffer[length - 1] == '"')
        buffer[--length] = '\0';
    return length;
}

bool INI::joinsWithBlank(const char* piece)
{
    // A one-character piece is a word of its own ("Hello W"): joined like any other, not glued on
    // or dropped.
    return piece[0] != '\0' && piece[1] != '\t';
}

std::string_view INI::nextQuotedText()
{
    std::size_t tokenLength = 0;
    const char* token = cutLineToken(m_line, m_tokenPos, DefaultSeparators, &tokenLength);
    if (token == nullptr)
        return {};
    if (token[0] != '"')
        return {token, tokenLength};

    std::size_t length = appendBounded(m_quoteBuffer, 0, token + 1, tokenLength - 1);
    std::size_t pieceLength = 0;
    if (const char* piece = cutLineToken(m_line, m_tokenPos, QuoteSeparators, &pieceLength)) {
        if (joinsWithBlank(piece))
            length = appendBounded(m_quoteBuffer, length, " ", 1);
        length = appendBounded(m_quoteBuffer, length, piece, pieceLength);
    } else {
        length = removeTrailingQuote(m_quoteBuffer, length);
    }
    return {m_quoteBuffer, length};
}

AsciiString INI::nextQuotedString()
{
    const std::string_view text = nextQuotedText();
    return AsciiString(text.data(), static_cast<int>(text.size()));
}

AsciiString INI::nextQuotedStringChecked()
{
    std::size_t tokenLength = 0;
    const char* token = cutLineToken(m_line, m_tokenPos, DefaultSeparators, &tokenLength);
    if (token == nullptr || token[0] != '"')
        return AsciiString(token, static_cast<int>(tokenLength));

    m_quoteBuffer[0] = '\0';
    std::size_t length = 0;
    if (tokenLength >= 2) {
        length = appendBounded(m_quoteBuffer, length, token + 1, tokenLength - 1);
        if (token[tokenLength - 1] == '"')
            return AsciiString(m_quoteBuffer, static_cast<int>(removeTrailingQuote(m_quoteBuffer, length)));
    }
    std::size_t pieceLength = 0;
    const char* piece = cutLineToken(m_line, m_tokenPos, QuoteSeparators, &pieceLength);
    if (piece == nullptr)
        throw ERROR_BAD_INI;
    if (joinsWithBlank(piece)) {
        length = appendBounded(m_quoteBuffer, length, " ", 1);
        length = appendBounded(m_quoteBuffer, length, piece, pieceLength);
    } else {
        length = removeTrailingQuote(m_quoteBuffer, length);
    }
    return AsciiString(m_quoteBuffer, static_cast<int>(length));
}

std::string INI::fieldFailure(const char* field, uint32_t valueStart, uint32_t fieldLine) const
{
    std::string what = "field '" + printableText(field) + "'";
    if (fieldLine == m_lineNumber) {
        // The value as the line held it: the tokenizer's cuts read as blanks again.
        std::string value(m_line + valueStart, m_line + (valueStart < m_lineLength ? m_lineLength : valueStart));
        for (char& c : value)
            if (c == '\0')
                c = ' ';
        while (!value.empty() && value.back() == ' ')
            value.pop_back();
        // The value without the blanks and the optional "=" between the field and it.
        const std::size_t start = value.find_first_not_of(" =");
        value.erase(0, start == std::string::npos ? value.size() : start);
        what += " cannot take '" + printableText(value) + "'";
    }
    try {
        throw;
    } catch (const INIException& inner) {
        std::string text = inner.what();
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        what += ": " + text;
    } catch (ErrorCode code) {
        what += " (" + errorCodeText(code) + ")";
    } catch (...) {
    }
    return what;
}

void INI::failAtLine(const char* what, ErrorCode code)
{
    failAtLine(m_lineNumber, what, code);
}

void INI::failAtLine(uint32_t line, const char* what, ErrorCode code)
{
    m_errorDetail = lineDetail(line, m_fileName, what);
    throw code;
}

void INI::parseFields(void* object, const FieldParse* table)
{
    FieldParseChain chain;
    if (table != nullptr)
        chain.add(table, 0);
    parseFieldsChain(object, chain);
}

void INI::parseFieldsWith(void* object, void (*build)(FieldParseChain& chain))
{
    FieldParseChain chain;
    if (build != nullptr)
        build(chain);
    parseFieldsChain(object, chain);
}

void INI::parseFieldsChain(void* object, const FieldParseChain& chain)
{
    if (object == nullptr)
        throw ERROR_BAD_INI;
    char* const base = static_cast<char*>(object);
    // Long tables are searched through their hash index, short ones row by row.
    const FieldParseIndex* indexes[FieldParseChain::MAX_TABLES];
    for (int t = 0; t < chain.count(); ++t)
        indexes[t] = FieldParseIndex::of(chain.table(t));

    for (;;) {
        readLine();
        std::size_t tokenLength = 0;
        if (const char* token = cutLineToken(m_line, m_tokenPos, DefaultSeparators, &tokenLength)) {
            if (isEndToken(token))
                break;

            bool handled = false;
            for (int t = 0; t < chain.count() && !handled; ++t) {
                const FieldParse* row = chain.table(t);
                if (row == nullptr)
                    continue;
                if (indexes[t] != nullptr) {
                    row = indexes[t]->find(token, tokenLength);
                } else {
                    for (; row->token != nullptr; ++row)
                        if (sameText(row->token, token))
                            break;
                }

                if (row->parse == nullptr)
                    continue; // a named row without a parser, or no catch-all: try the next table
                const bool catchAll = row->token == nullptr;
                const void* userData = catchAll ? static_cast<const void*>(token) : row->userData;

                void* store = base + chain.baseOffset(t) + row->offset;
                // The field's name for an error: the row's own, or for a catch-all a copy of the
                // token (the parser may read further lines).
                char catchAllField[MAX_CHARS_PER_LINE + 1];
                const char* field = row->token;
                if (catchAll)
                    field = std::strcpy(catchAllField, token);
                const uint32_t fieldLine = m_lineNumber;
                const uint32_t valueStart = m_tokenPos;
                try {
                    row->parse(*this, object, store, userData);
                } catch (...) {
                    // The detail for the log: the parser's own detail when it gave one, else the
                    // value it could not read and the error's code.
                    if (m_errorDetail.empty())
                        m_errorDetail = lineDetail(fieldLine, m_fileName, fieldFailure(field, valueStart, fieldLine));
                    char message[MESSAGE_BUFFER_SIZE];
                    formatChecked(message, sizeof(message), "[LINE: %u - FILE: '%s'] Error reading field '%s'\n",
                                  m_lineNumber, m_fileName.str(), field);
                    throw INIException(message);
                }
                handled = true;
            }
            if (!handled)
                failAtLine(("unknown field '" + printableText(token) + "'").c_str());
        }
        if (m_endOfFile)
            failAtLine("the file ends before the block's \"End\" line");
    }
}

void INI::loadFile(const AsciiString& fileName, INILoadMode loadMode, Xfer* crcFeed)
{
    if (m_file)
        throw ERROR_BAD_INI;
    m_errorDetail.clear();
    FileInfo info;
    if (TheFileSystem != nullptr && TheFileSystem->getFileInfo(fileName.str(), info)) {
        const uint64_t size = uint64_t(info.sizeHigh) << 32 | info.sizeLow;
        if (size > MAX_DEFINITION_FILE_BYTES) {
            logFormat(LogCategory::IO, LogLevel::Error,
                      "definition file '%s' left out: %llu bytes, more than the %llu MiB a definition file may hold",
                      printableText(fileName.str()).c_str(), static_cast<unsigned long long>(size),
                      static_cast<unsigned long long>(MAX_DEFINITION_FILE_BYTES >> 20));
            return;
        }
    }
    std::string reason;
    File* file = TheFileSystem != nullptr ? TheFileSystem->openFile(fileName.str(), File::READ, &reason) : nullptr;
    if (file == nullptr) {
        if (TheFileSystem != nullptr && TheFileSystem->doesFileExist(fileName.str())) {
            m_errorDetail = "'" + printableText(fileName.str()) +
                            "' cannot be read: " + (reason.empty() ? std::string("it cannot be opened") : reason);
            logFormat(LogCategory::IO, LogLevel::Error, "definition error: %s", m_errorDetail.c_str());
        }
        throw ERROR_BAD_INI;
    }
    loadOpenFile(file, fileName, loadMode, crcFeed);
}

void INI::loadOpenFile(File* file, const AsciiString& fileName, INILoadMode loadMode, Xfer* crcFeed)
{
    if (file != nullptr)
        file->deleteOnClose();
    FilePtr owned(file);
    resetFloatingPointState();
    if (m_file)
        throw ERROR_BAD_INI; // `owned` closes the file it was given
    m_errorDetail.clear();
    if (!owned)
        throw ERROR_BAD_INI;

    closeFile();
    m_file.reset(owned.release()->loadIntoMemory());
    m_fileName = fileName;
    m_loadMode = loadMode;
    m_crcFeed = crcFeed;
    try {
        checkTextEncoding();
        dispatchBlocks();
    } catch (...) {
        logError(std::current_exception());
        closeFile();
        throw;
    }
    closeFile();
}

void INI::checkTextEncoding()
{
    if (!refill())
        return;
    const auto byte = [this](uint32_t i) {
        return i < m_bufferFill ? static_cast<unsigned char>(m_readData[i]) : 256u;
    };
    const char* problem = nullptr;
    if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))
        problem = "is UTF-16";
    else if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        problem = "starts with a UTF-8 byte-order mark";
    else if ((byte(0) == 0 && byte(1) != 0 && byte(1) < 128) || (byte(0) != 0 && byte(0) < 128 && byte(1) == 0))
        problem = "is UTF-16"; // text without a byte-order mark: every other byte zero
    if (problem != nullptr) {
        m_errorDetail = "'" + printableText(m_fileName.str()) + "' " + problem + "; definition files are 8-bit text";
        throw ERROR_BAD_INI;
    }
}

void INI::noteError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const INIException& inner) {
        m_errorDetail = inner.what();
    } catch (ErrorCode code) {
        m_errorDetail = lineDetail(m_lineNumber, m_fileName, errorCodeText(code));
    } catch (...) {
        m_errorDetail = lineDetail(m_lineNumber, m_fileName, "unexpected error");
    }
    while (!m_errorDetail.empty() && m_errorDetail.back() == '\n')
        m_errorDetail.pop_back();
}

void INI::logError(std::exception_ptr error)
{
    if (m_errorDetail.empty())
        noteError(error);
    logFormat(LogCategory::IO, LogLevel::Error, "definition error: %s", m_errorDetail.c_str());
}

void INI::dispatchBlocks()
{
    char blockLine[MAX_CHARS_PER_LINE + 1];
    do {
        readLine();
        if (m_lineLength == 0)
            continue; // empty, or only a comment
        // The line as it stands (its text up to the comment), for the error text.
        std::memcpy(blockLine, m_line, m_lineLength + 1);

        const char* keyword = cutLineToken(m_line, m_tokenPos, DefaultSeparators);
        if (keyword == nullptr)
            continue;

        const BlockParse* row = m_blockTable;
        while (row != nullptr && row->keyword != nullptr && !sameText(row->keyword, keyword))
            ++row;
        if (row == nullptr || row->keyword == nullptr || row->parse == nullptr)
            failUnknownKeyword(keyword, row);

        m_errorDetail.clear(); // a handler may have caught an error of its own
        try {
            row->parse(*this);
        } catch (...) {
            if (m_errorDetail.empty())
                noteError(std::current_exception());
            char message[MESSAGE_BUFFER_SIZE];
            formatChecked(message, sizeof(message), "Error parsing INI file '%s' (Line: '%s')\n", m_fileName.str(),
                          blockLine);
            throw INIException(message);
        }
    } while (!m_endOfFile);
}

void INI::failUnknownKeyword(const char* keyword, const BlockParse* row)
{
    if (row != nullptr && row->keyword != nullptr)
        failAtLine(("block keyword '" + printableText(keyword) + "' has no reader here").c_str());
    if (isEndToken(keyword))
        failAtLine("\"End\" line outside a block");
    std::string what = "unknown block keyword '" + printableText(keyword) + "'";
    for (row = m_blockTable; row != nullptr && row->keyword != nullptr; ++row)
        if (strcasecmp(row->keyword, keyword) == 0) {
            what += std::string(" (keywords are case-sensitive: '") + row->keyword + "')";
            break;
        }
    failAtLine(what.c_str());
}

void INI::loadDirectory(AsciiString folderName, bool /*subFolders*/, INILoadMode loadMode, Xfer* crcFeed)
{
    if (folderName.isEmpty())
        throw ERROR_BAD_INI;
    folderName.concat('\\');

    FilenameList files;
    if (TheFileSystem != nullptr)
        TheFileSystem->getFileListInDirectory(folderName.str(), "*.ini", files, true);

    const std::size_t prefixLength = static_cast<std::size_t>(folderName.getLength());
    const auto inSubFolder = [prefixLength](const AsciiString& name) {
        const std::size_t length = static_cast<std::size_t>(name.getLength());
        const char* rest = name.str() + (length >= prefixLength ? prefixLength : length);
        return std::strpbrk(rest, "\\/") != nullptr;
    };

    for (const bool subFolderPass : {false, true})
        for (const AsciiString& name : files)
            if (inSubFolder(name) == subFolderPass)
                loadFile(name, loadMode, crcFeed);
}

void FieldParseChain::add(const FieldParse* table, uint32_t baseOffset)
{
    if (m_count >= MAX_TABLES)
        throw ERROR_BUG;
    m_tables[m_count] = table;
    m_offsets[m_count] = baseOffset;
    ++m_count;
}
