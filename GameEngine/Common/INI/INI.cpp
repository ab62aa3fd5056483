#include "GameEngine/Common/INI/INI.h"

#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FloatingPoint.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/FileSystem/FileName.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/Settings/Xfer.h"

#include <array>
#include <cstring>
#include <strings.h>
#include <vector>

const BlockParse* TheINIBlockTable = nullptr;

namespace {

// Texts of the errors are formatted into this many bytes (MAX_MESSAGE_LENGTH characters kept).
constexpr std::size_t MESSAGE_BUFFER_SIZE = INIException::MAX_MESSAGE_LENGTH + 1;

// One flag per byte value: true for the bytes of a separator text. The zero byte never separates.
using SeparatorTable = std::array<bool, 256>;

constexpr SeparatorTable makeSeparatorTable(const char* separators)
{
    SeparatorTable table{};
    for (; *separators != '\0'; ++separators)
        table[static_cast<unsigned char>(*separators)] = true;
    return table;
}

constexpr SeparatorTable DefaultSeparators = makeSeparatorTable(INI::SEPS);
constexpr SeparatorTable PercentSeparators = makeSeparatorTable(INI::SEPS_PERCENT);
constexpr SeparatorTable ColonSeparators = makeSeparatorTable(INI::SEPS_COLON);
constexpr SeparatorTable QuoteSeparators = makeSeparatorTable(INI::SEPS_QUOTE);

// The table of a separator text: the reader's own sets are built once; any other text is built
// into `scratch`.
const SeparatorTable& separatorTable(const char* separators, SeparatorTable& scratch)
{
    if (separators == nullptr || separators == INI::SEPS)
        return DefaultSeparators;
    if (separators == INI::SEPS_COLON)
        return ColonSeparators;
    if (separators == INI::SEPS_PERCENT)
        return PercentSeparators;
    if (separators == INI::SEPS_QUOTE)
        return QuoteSeparators;
    scratch = makeSeparatorTable(separators);
    return scratch;
}

// How a byte of the file enters the line: control characters read as blanks, a comment's ';' ends
// the line's text (the comment is still read), every other byte stays.
constexpr std::array<char, 256> LineCharacters = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<char>(c);
    for (int c = 1; c <= 31; ++c)
        table[c] = ' ';
    table[';'] = '\0';
    return table;
}();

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
    m_readPos = 0;
    m_bufferFill = 0;
    m_fileName = "None";
    m_loadMode = INI_LOAD_NONE;
    m_lineNumber = 0;
    m_endOfFile = false;
    m_crcFeed = nullptr;
    m_line[0] = '\0';
    m_tokenPos = 0;
}

bool INI::refill()
{
    m_readPos = 0;
    m_bufferFill = 0;
    const int bytes = m_file ? m_file->read(m_readBuffer, READ_BUFFER_SIZE) : 0;
    if (bytes <= 0) {
        m_endOfFile = true;
        return false;
    }
    m_bufferFill = static_cast<uint32_t>(bytes > READ_BUFFER_SIZE ? READ_BUFFER_SIZE : bytes);
    return true;
}

void INI::readLine()
{
    m_tokenPos = 0;
    if (m_endOfFile) {
        m_line[0] = '\0';
        m_lineLength = 0;
    } else {
        uint32_t stored = 0;
        uint32_t visible = MAX_CHARS_PER_LINE; // the text before the first comment
        bool newline = false;
        while (stored < MAX_CHARS_PER_LINE && !newline) {
            if (m_readPos >= m_bufferFill && !refill())
                break;
            // The rest of the line within the buffer: up to a newline, the buffer's end or the limit.
            const char* const from = m_readBuffer + m_readPos;
            uint32_t take = m_bufferFill - m_readPos;
            if (take > MAX_CHARS_PER_LINE - stored)
                take = MAX_CHARS_PER_LINE - stored;
            if (const void* end = std::memchr(from, '\n', take)) {
                take = static_cast<uint32_t>(static_cast<const char*>(end) - from);
                newline = true;
            }
            if (visible == MAX_CHARS_PER_LINE)
                if (const void* comment = std::memchr(from, ';', take))
                    visible = stored + static_cast<uint32_t>(static_cast<const char*>(comment) - from);
            for (uint32_t i = 0; i < take; ++i)
                m_line[stored + i] = LineCharacters[static_cast<unsigned char>(from[i])];
            stored += take;
            m_readPos += take + (newline ? 1 : 0); // the newline is read, not stored
        }
        m_line[stored] = '\0';
        m_lineLength = stored < visible ? stored : visible;
        ++m_lineNumber;
    }
    feedChecksum();
}

void INI::feedChecksum()
{
    if (m_crcFeed == nullptr)
        return;
    const std::size_t length = std::strlen(m_line);
    if (length > 0)
        m_crcFeed->xferImplementation(m_line, static_cast<int32_t>(length));
}

const char* INI::nextTokenOrNull(const char* separators)
{
    SeparatorTable scratch;
    const SeparatorTable& isSeparator = separatorTable(separators, scratch);
    const auto at = [this](uint32_t pos) { return static_cast<unsigned char>(m_line[pos]); };
    uint32_t pos = m_tokenPos;
    while (isSeparator[at(pos)])
        ++pos;
    if (m_line[pos] == '\0') {
        m_tokenPos = pos;
        return nullptr;
    }
    const uint32_t start = pos;
    while (m_line[pos] != '\0' && !isSeparator[at(pos)])
        ++pos;
    if (m_line[pos] != '\0') {
        m_line[pos] = '\0'; // a separator: end the token there and continue after it
        ++pos;
    }
    m_tokenPos = pos;
    return m_line + start;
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
    const char* found = nextToken(SEPS_COLON);
    if (label == nullptr || !equalsIgnoringCase(found, label))
        throw ERROR_BAD_INI;
    return nextToken(SEPS_COLON);
}

void INI::appendBounded(char* buffer, const char* text)
{
    const std::size_t used = std::strlen(buffer);
    if (used >= static_cast<std::size_t>(MAX_CHARS_PER_LINE - 1))
        return;
    const std::size_t room = MAX_CHARS_PER_LINE - 1 - used;
    const std::size_t take = strnlen(text, room);
    std::memcpy(buffer + used, text, take);
    buffer[used + take] = '\0';
}

void INI::removeTrailingQuote(char* buffer)
{
    const std::size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '"')
        buffer[length - 1] = '\0';
}

bool INI::joinsWithBlank(const char* piece)
{
    // A one-character piece is a word of its own ("Hello W"): joined like any other, not glued on
    // or dropped.
    return piece[0] != '\0' && piece[1] != '\t';
}

AsciiString INI::nextQuotedString()
{
    const char* token = nextTokenOrNull();
    if (token == nullptr || token[0] != '"')
        return AsciiString(token != nullptr ? token : "");

    m_quoteBuffer[0] = '\0';
    appendBounded(m_quoteBuffer, token + 1);
    if (const char* piece = nextTokenOrNull(SEPS_QUOTE)) {
        if (joinsWithBlank(piece))
            appendBounded(m_quoteBuffer, " ");
        appendBounded(m_quoteBuffer, piece);
    } else {
        removeTrailingQuote(m_quoteBuffer);
    }
    return AsciiString(m_quoteBuffer);
}

AsciiString INI::nextQuotedStringChecked()
{
    const char* token = nextTokenOrNull();
    if (token == nullptr || token[0] != '"')
        return AsciiString(token != nullptr ? token : "");

    m_quoteBuffer[0] = '\0';
    const std::size_t tokenLength = std::strlen(token);
    if (tokenLength >= 2) {
        appendBounded(m_quoteBuffer, token + 1);
        if (token[tokenLength - 1] == '"') {
            removeTrailingQuote(m_quoteBuffer);
            return AsciiString(m_quoteBuffer);
        }
    }
    const char* piece = nextTokenOrNull(SEPS_QUOTE);
    if (piece == nullptr)
        throw ERROR_BAD_INI;
    if (joinsWithBlank(piece)) {
        appendBounded(m_quoteBuffer, " ");
        appendBounded(m_quoteBuffer, piece);
    } else {
        removeTrailingQuote(m_quoteBuffer);
    }
    return AsciiString(m_quoteBuffer);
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
        while (!value.empty() && value.front() == ' ')
            value.erase(value.begin());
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
    m_errorDetail = lineDetail(m_lineNumber, m_fileName, what);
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

    for (;;) {
        readLine();
        if (const char* token = nextTokenOrNull()) {
            if (isEndToken(token))
                break;

            bool handled = false;
            for (int t = 0; t < chain.count() && !handled; ++t) {
                const FieldParse* row = chain.table(t);
                if (row == nullptr)
                    continue;
                for (; row->token != nullptr; ++row)
                    if (std::strcmp(row->token, token) == 0)
                        break;

                if (row->parse == nullptr)
                    continue; // a named row without a parser, or no catch-all: try the next table
                const bool catchAll = row->token == nullptr;
                const void* userData = catchAll ? static_cast<const void*>(token) : row->userData;

                void* store = base + chain.baseOffset(t) + row->offset;
                char field[MAX_CHARS_PER_LINE + 1]; // the parser may read further lines
                std::strcpy(field, token);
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
    File* file = TheFileSystem != nullptr ? TheFileSystem->openFile(fileName.str(), File::READ) : nullptr;
    if (file == nullptr)
        throw ERROR_BAD_INI;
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
    const auto byte = [this](uint32_t i) { return i < m_bufferFill ? static_cast<unsigned char>(m_readBuffer[i]) : 256u; };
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
        std::strcpy(blockLine, m_line); // the line as it stands, for the error text

        const char* keyword = nextTokenOrNull();
        if (keyword == nullptr)
            continue;

        const BlockParse* row = m_blockTable;
        while (row != nullptr && row->keyword != nullptr && std::strcmp(row->keyword, keyword) != 0)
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
