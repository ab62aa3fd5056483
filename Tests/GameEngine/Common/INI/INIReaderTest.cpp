// The definition reader: lines, tokens, quoted texts, the field loop, file and folder loads, error
// texts and the checksum feed.

#include "GameEngine/Common/INI/DefinitionFileLoader.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFile.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/FileSystem/ZipSource.h"
#include "GameEngine/Settings/XferCRC.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"
#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>

#include <string>
#include <vector>

namespace {

using Tests::memoryFile;
using Tests::thrownErrorCode;

// What the test block handlers saw.
std::vector<std::string>& seen()
{
    static std::vector<std::string> lines;
    return lines;
}

// "Lines": records every following line as read, up to the end of the file.
void recordLines(INI& ini)
{
    while (!ini.isEOF()) {
        ini.readLine();
        seen().push_back(ini.getLine());
    }
}

// "Block <name>": records the rest of its line's tokens, then reads nothing more.
void recordTokens(INI& ini)
{
    std::string text;
    while (const char* token = ini.nextTokenOrNull())
        text += std::string(text.empty() ? "" : "|") + token;
    seen().push_back(text);
}

// "Fail": throws as a field parser would.
void failBlock(INI&)
{
    throw ERROR_BUG;
}

struct Record {
    int32_t a = 0;
    int32_t b = 0;
};

// The field loop's own error text, as "Catching" caught it.
std::string caught;

const FieldParse RecordFields[] = {
    {"A", INI::parseInt, nullptr, offsetof(Record, a)},
    {"B", INI::parseInt, nullptr, offsetof(Record, b)},
    {nullptr, nullptr, nullptr, 0},
};

Record record;

// "Record": a field loop over RecordFields.
void recordBlock(INI& ini)
{
    ini.parseFields(&record, RecordFields);
}

// "Catching": the same loop, keeping the field loop's own error text.
void catchingBlock(INI& ini)
{
    try {
        ini.parseFields(&record, RecordFields);
    } catch (const INIException& error) {
        caught = error.what();
    }
}

const BlockParse TestBlocks[] = {
    {"Lines", recordLines},  {"Block", recordTokens},     {"Weapon", recordTokens}, {"Fail", failBlock},
    {"Record", recordBlock}, {"Catching", catchingBlock}, {"NoHandler", nullptr},   {nullptr, nullptr},
};

class INIReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seen().clear();
        record = Record{};
        caught.clear();
    }

    // Loads `text` as one file; answers the error code thrown (0 for none or an INIException).
    ErrorCode load(INI& ini, std::string_view text, Xfer* crc = nullptr)
    {
        exceptionText.clear();
        return thrownErrorCode([&] {
            try {
                ini.loadOpenFile(memoryFile(text), "Test.ini", INI_LOAD_NORMAL, crc);
            } catch (const INIException& error) {
                exceptionText = error.what();
            }
        });
    }

    std::string exceptionText;
};

TEST_F(INIReaderTest, LinesEndAtNewlinesCommentsAndTheLengthLimit)
{
    const std::string longLine(1500, 'x');
    struct Case {
        std::string text;
        std::vector<std::string> lines; // after the "Lines" line
    } cases[] = {
        {"Lines\nab;cd\nef\n", {"ab", "ef", ""}},
        {"Lines\r\na\tb\rc\n", {"a b c", ""}}, // control characters read as blanks
        {"Lines\nlast", {"last"}},             // no newline at the end
        {"Lines\n;only a comment\n\n", {"", "", ""}},
        {"Lines\n" + longLine + "\n", {std::string(1028, 'x'), std::string(472, 'x'), ""}},
        {std::string("Lines\na\0b\n", 10), {"a", ""}}, // a zero byte ends the visible text
        // Long runs: control characters anywhere in them, a comment after the first eight bytes.
        {"Lines\n\x01"
         "abcdefg\x1F"
         "hijklmn\x7F\x80 o\tpq;r\tst\n",
         {" abcdefg hijklmn\x7F\x80 o pq", ""}},
        // The same with a long line after it, so that whole sixteen-byte runs hold all of them.
        {"Lines\n\x01"
         "abcdefg\x1F"
         "hijklmn\x7F\x80 o\tpq;r\tst\n" +
             std::string(40, 'z') + "\n",
         {" abcdefg hijklmn\x7F\x80 o pq", std::string(40, 'z'), ""}},
        // A comment counts toward the limit: the line's rest after 1,028 characters is a line of text.
        {"Lines\n" + std::string(1020, 'x') + ";" + std::string(20, 'y') + "\n",
         {std::string(1020, 'x'), std::string(13, 'y'), ""}},
    };
    for (const Case& c : cases) {
        seen().clear();
        INI ini(TestBlocks);
        EXPECT_EQ(load(ini, c.text), 0) << c.text;
        EXPECT_EQ(seen(), c.lines) << c.text;
    }
}

TEST_F(INIReaderTest, BlockLinesDispatchByTheirFirstWord)
{
    INI ini(TestBlocks);
    ASSERT_EQ(load(ini, "Weapon Gun ; Cannon\n\n  ; note\nBlock\tx=y\r\n"), 0);
    EXPECT_EQ(seen(), (std::vector<std::string>{"Gun", "x|y"}));

    // Keywords are case-sensitive; a row without a handler is no keyword either.
    for (const char* text : {"weapon Gun\n", "NoHandler\n", "Unknown\n"}) {
        INI other(TestBlocks);
        EXPECT_EQ(load(other, text), ERROR_BAD_INI) << text;
        EXPECT_TRUE(exceptionText.empty()) << "a bare code, not an INIException";
    }
}

TEST_F(INIReaderTest, TokenizerTakesASeparatorSetPerCall)
{
    static std::vector<std::string> tokens;
    tokens.clear();
    static const BlockParse table[] = {
        {"T",
         [](INI& reader) {
             tokens.push_back(reader.nextToken(reader.colonSeparators())); // "X"
             tokens.push_back(reader.nextToken(reader.colonSeparators())); // "1"
             tokens.push_back(reader.nextLabeledToken("y"));               // label ignores case
             tokens.push_back(reader.nextToken(reader.percentSeparators()));
             tokens.push_back(reader.nextTokenOrNull() == nullptr ? "end" : "more");
             tokens.push_back(std::to_string(thrownErrorCode([&] { reader.nextToken(); })));
         }},
        {"L", [](INI& reader) { reader.nextLabeledToken("X"); }},
        {nullptr, nullptr},
    };
    INI reader(table);
    ASSERT_EQ(load(reader, "T X:1 Y:2 50%\n"), 0);
    EXPECT_EQ(tokens, (std::vector<std::string>{"X", "1", "2", "50", "end", std::to_string(ERROR_BAD_INI)}));

    for (const char* text : {"L Y:1\n", "L X\n", "L\n"}) {
        INI other(table);
        EXPECT_EQ(load(other, text), 0);
        EXPECT_NE(exceptionText.find("Error parsing INI file"), std::string::npos) << text;
    }
}

TEST_F(INIReaderTest, QuotedTextsJoinTheirWords)
{
    static std::string plain;
    static std::string checked;
    static ErrorCode checkedError;
    static const BlockParse table[] = {
        {"P", [](INI& reader) { plain = reader.nextQuotedString().str(); }},
        {"C",
         [](INI& reader) {
             checkedError = thrownErrorCode([&] { checked = reader.nextQuotedStringChecked().str(); });
         }},
        {nullptr, nullptr},
    };
    struct Case {
        const char* value;
        const char* plain;
        const char* checked; // null: ERROR_BAD_INI
    } cases[] = {
        {"\"Two Words\"", "Two Words", "Two Words"},
        {"\"One\"", "One", "One"},
        {"Bare", "Bare", "Bare"},
        {"", "", ""},
        {"\"Three little words\" ; note", "Three little words", "Three little words"},
        {"\"Unclosed", "Unclosed", nullptr},
        {"\"One\" 5", "One\" 5", "One"},       // the plain reader joins what follows the quote
        {"\"Hello W\"", "Hello W", "Hello W"}, // a one-letter word is kept
        {"\"Hello W", "Hello W", "Hello W"},
    };
    for (const Case& c : cases) {
        INI reader(table);
        const std::string value = c.value;
        ASSERT_EQ(load(reader, "P " + value + "\nC " + value + "\n"), 0) << c.value;
        EXPECT_EQ(plain, c.plain) << c.value;
        if (c.checked != nullptr) {
            EXPECT_EQ(checkedError, 0) << c.value;
            EXPECT_EQ(checked, c.checked) << c.value;
        } else {
            EXPECT_EQ(checkedError, ERROR_BAD_INI) << c.value;
        }
    }
}

TEST_F(INIReaderTest, FieldLoopEndsAtEndInAnyCase)
{
    struct Case {
        const char* text;
        ErrorCode code;
        int32_t a;
    } cases[] = {
        {"Record\nA = 1\nEND\n", ErrorCode(0), 1},
        {"Record\n  A 2 ; two\n\n ; blank lines\nEnd\n", ErrorCode(0), 2},
        {"Record\nA 3\nend", ErrorCode(0), 3},            // last line without a newline
        {"Record\nA 4\nENDING\nEnd\n", ERROR_BAD_INI, 4}, // not an end line: an unknown field
        {"Record\na 5\nEnd\n", ERROR_BAD_INI, 0},         // field names are case-sensitive
        {"Record\nA 6\n", ERROR_BAD_INI, 6},              // the file ends inside the block
    };
    for (const Case& c : cases) {
        record = Record{};
        INI ini(TestBlocks);
        exceptionText.clear();
        EXPECT_EQ(load(ini, c.text), 0) << c.text; // inside a file load every error is an INIException
        EXPECT_EQ(exceptionText.empty(), c.code == 0) << c.text;
        EXPECT_EQ(record.a, c.a) << c.text;
    }
}

TEST_F(INIReaderTest, ChainSearchesTablesInOrderWithCatchAllsAndPassRows)
{
    struct Pair {
        int32_t first = 0;
        int32_t second = 0;
        int32_t other = 0;
    };
    static std::string otherToken;
    otherToken.clear();
    static const FieldParse first[] = {
        {"X", INI::parseInt, nullptr, 0},
        {"Pass", nullptr, nullptr, 0}, // handled by a later table
        {nullptr, nullptr, nullptr, 0},
    };
    // The catch-all's field is the table's base plus the end row's offset.
    static const FieldParse second[] = {
        {"X", INI::parseInt, nullptr, 0}, // shadowed by the first table
        {"Pass", INI::parseInt, nullptr, 0},
        {nullptr,
         [](INI& ini, void* object, void* store, const void* token) {
             otherToken = static_cast<const char*>(token);
             INI::parseInt(ini, object, store, nullptr);
         },
         nullptr, offsetof(Pair, other) - offsetof(Pair, second)},
    };
    static Pair pair;
    pair = Pair{};
    static const BlockParse table[] = {
        {"P",
         [](INI& ini) {
             FieldParseChain chain;
             chain.add(first, offsetof(Pair, first));
             chain.add(second, offsetof(Pair, second));
             ini.parseFieldsChain(&pair, chain);
         }},
        {nullptr, nullptr},
    };

    INI ini(table);
    ASSERT_EQ(load(ini, "P\nX 1\nPass 2\nAny 3\nEnd\n"), 0) << exceptionText;
    EXPECT_EQ(pair.first, 1);
    EXPECT_EQ(pair.second, 2);
    EXPECT_EQ(pair.other, 3);
    EXPECT_EQ(otherToken, "Any");

    FieldParseChain full;
    for (int i = 0; i < FieldParseChain::MAX_TABLES; ++i)
        full.add(first, 0);
    EXPECT_EQ(thrownErrorCode([&] { full.add(first, 0); }), ERROR_BUG);
}

TEST_F(INIReaderTest, LongTablesFindRowsByWholeNameAsAScanWould)
{
    // Long enough for the hashed lookup; names that are prefixes of one another, a repeated name
    // (the first row keeps it) and a catch-all that sees every other token.
    static int32_t values[8];
    static std::string otherToken;
    static const FieldParse rows[] = {
        {"S", INI::parseInt, nullptr, 0 * sizeof(int32_t)},
        {"Speed", INI::parseInt, nullptr, 1 * sizeof(int32_t)},
        {"SpeedMax", INI::parseInt, nullptr, 2 * sizeof(int32_t)},
        {"Speeds", INI::parseInt, nullptr, 3 * sizeof(int32_t)},
        {"Speed", INI::parseInt, nullptr, 4 * sizeof(int32_t)},
        {"Filler1", INI::parseInt, nullptr, 5 * sizeof(int32_t)},
        {"Filler2", INI::parseInt, nullptr, 5 * sizeof(int32_t)},
        {"Filler3", INI::parseInt, nullptr, 5 * sizeof(int32_t)},
        {"Filler4", INI::parseInt, nullptr, 5 * sizeof(int32_t)},
        {nullptr,
         [](INI& ini, void* object, void* store, const void* token) {
             otherToken += static_cast<const char*>(token);
             otherToken += ' ';
             INI::parseInt(ini, object, store, nullptr);
         },
         nullptr, 6 * sizeof(int32_t)},
    };
    static const BlockParse table[] = {
        {"P", [](INI& ini) { ini.parseFields(values, rows); }},
        {nullptr, nullptr},
    };
    std::fill(std::begin(values), std::end(values), 0);
    otherToken.clear();

    INI ini(table);
    ASSERT_EQ(load(ini, "P\nSpeed 1\nSpeedMax 2\nSpeeds 3\nS 4\nSpee 5\nSpeedM 6\nspeed 7\nSpeedMaxx 8\nEnd\n"), 0)
        << exceptionText;
    EXPECT_EQ(values[1], 1);
    EXPECT_EQ(values[2], 2);
    EXPECT_EQ(values[3], 3);
    EXPECT_EQ(values[0], 4);
    EXPECT_EQ(values[4], 0);
    EXPECT_EQ(otherToken, "Spee SpeedM speed SpeedMaxx ");
    EXPECT_EQ(values[6], 8);
}

TEST_F(INIReaderTest, ErrorTextsNameTheFileAndLine)
{
    INI ini(TestBlocks);
    EXPECT_EQ(load(ini, "Block a\n\nFail now ; why\n"), 0);
    EXPECT_EQ(exceptionText, "Error parsing INI file 'Test.ini' (Line: 'Fail now ')\n");

    EXPECT_EQ(load(ini, "Catching\nA 1\nB x\n"), 0);
    EXPECT_EQ(caught, "[LINE: 3 - FILE: 'Test.ini'] Error reading field 'B'\n");

    const std::string longName(1500, 'n');
    EXPECT_EQ(load(ini, "Fail " + longName + "\n"), 0);
    EXPECT_EQ(exceptionText.size(), static_cast<std::size_t>(INIException::MAX_MESSAGE_LENGTH));
}

// The thrown text stays short; the detail (file, line, field, what was wrong) goes to the engine log
// first and stays readable on the reader.
TEST_F(INIReaderTest, ErrorDetailNamesLineFieldAndReasonInTheLog)
{
    using namespace std::string_literals;
    struct Case {
        std::string text;
        const char* detail;
    } cases[] = {
        {"Record\nA 1\nB x ; note\nEnd\n",
         "line 3 of 'Test.ini': field 'B' cannot take 'x' (0xDEAD0006: bad definition data)"},
        {"Block a\nRecord\nZ 1\nEnd\n", "line 3 of 'Test.ini': unknown field 'Z'"},
        {"Record\nB = x\nEnd\n", "line 2 of 'Test.ini': field 'B' cannot take 'x' (0xDEAD0006: bad definition data)"},
        // The rest of a line past the length limit keeps the line's number, and so do the lines after.
        {"Record\nA 1 " + std::string(1100, ' ') + "Z\nZ 2\nEnd\n", "line 2 of 'Test.ini': unknown field 'Z'"},
        {"Record\nA 1 " + std::string(1100, ' ') + "\nZ 2\nEnd\n", "line 3 of 'Test.ini': unknown field 'Z'"},
        {"Record\nA 1\n", "line 3 of 'Test.ini': the file ends before the block's \"End\" line"},
        {"\nUnknown x\n", "line 2 of 'Test.ini': unknown block keyword 'Unknown'"},
        {"record\nEnd\n",
         "line 1 of 'Test.ini': unknown block keyword 'record' (keywords are case-sensitive: 'Record')"},
        {"Block a\nEnd\n", "line 2 of 'Test.ini': \"End\" line outside a block"},
        {"NoHandler\n", "line 1 of 'Test.ini': block keyword 'NoHandler' has no reader here"},
        {"\x01\x80\xFFgarbage\n", "line 1 of 'Test.ini': unknown block keyword '\\x80\\xFFgarbage'"},
        {"Fail now\n", "line 1 of 'Test.ini': 0xDEAD0001: value out of range or too many entries"},
        {"\xFF\xFE"
         "B\0l\0"s,
         "'Test.ini' is UTF-16; definition files are 8-bit text"},
        {"\xFE\xFF\0B\0l"s, "'Test.ini' is UTF-16; definition files are 8-bit text"},
        {"B\0l\0o\0c\0k\0"s, "'Test.ini' is UTF-16; definition files are 8-bit text"},
        {"\xEF\xBB\xBF"
         "Block a\n",
         "'Test.ini' starts with a UTF-8 byte-order mark; definition files are 8-bit text"},
    };
    for (const Case& c : cases) {
        INI ini(TestBlocks);
        EXPECT_NE(load(ini, c.text) == 0 && exceptionText.empty(), true) << c.detail;
        EXPECT_EQ(ini.errorDetail(), c.detail);
        const std::vector<std::string> log = theEngineLog().recentLines();
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log.back().find(std::string("definition error: ") + c.detail), std::string::npos) << log.back();
    }

    // A successful load clears the detail.
    INI ini(TestBlocks);
    load(ini, "Unknown\n");
    EXPECT_EQ(load(ini, "Block a\n"), 0);
    EXPECT_EQ(ini.errorDetail(), "");
}

TEST_F(INIReaderTest, ReaderIsIdleAfterEveryError)
{
    const char* failing[] = {
        "Unknown\n", "Fail\n", "Record\nA 1\n", "Record\nZ 1\nEnd\n", "Record\nA x\nEnd\n", "NoHandler\n",
    };
    for (const char* text : failing) {
        INI ini(TestBlocks);
        load(ini, text);
        EXPECT_STREQ(ini.getFilename().str(), "None") << text;
        EXPECT_EQ(ini.getLineNumber(), 0u) << text;
        // No file stays open: the same reader loads the next file.
        seen().clear();
        EXPECT_EQ(load(ini, "Block again\n"), 0) << text;
        EXPECT_EQ(seen().back(), "again") << text;
    }
}

// Keeps every piece handed to the checksum, besides folding it.
class RecordingCRC : public XferCRC {
public:
    void xferImplementation(void* data, int32_t bytes) override
    {
        pieces.emplace_back(static_cast<const char*>(data), static_cast<std::size_t>(bytes));
        XferCRC::xferImplementation(data, bytes);
    }
    std::vector<std::string> pieces;
};

TEST_F(INIReaderTest, ChecksumSeesEachLineUpToItsComment)
{
    RecordingCRC crc;
    INI ini(TestBlocks);
    ASSERT_EQ(load(ini, "Block a ; note\n\n;\n\tBlock\tb\r\nRecord\nA 1\nEnd", &crc), 0);
    EXPECT_EQ(crc.pieces, (std::vector<std::string>{"Block a ", " Block b ", "Record", "A 1", "End"}));

    // The same definitions in another layout give another checksum; the same text the same one.
    RecordingCRC again;
    ASSERT_EQ(load(ini, "Block a ; note\n\n;\n\tBlock\tb\r\nRecord\nA 1\nEnd", &again), 0);
    EXPECT_EQ(again.crcValue(), crc.crcValue());
    ASSERT_EQ(load(ini, "Block a\n\tBlock\tb\r\nRecord\nA 1\nEnd", &again), 0);
    EXPECT_NE(again.crcValue(), crc.crcValue());
}

// A disk file that stays on the disk when asked into memory: the reader takes it through its read
// buffer, in steps of READ_BUFFER_SIZE bytes.
class StreamedFile : public LocalFile {
public:
    File* toRAMFile() override { return this; }
};

TEST_F(INIReaderTest, FilesReadInStepsSplitLinesAsFilesInMemory)
{
    // Lines of every length up to beyond the limit, with comments and control characters, so that
    // line ends, comments and cut lines all fall across the buffer's steps somewhere.
    std::string text = "Lines\n";
    for (int i = 0; text.size() < 4 * INI::READ_BUFFER_SIZE; ++i)
        text += std::string(static_cast<std::size_t>(i * 37 % 1500), static_cast<char>('a' + i % 26)) +
                (i % 3 == 0 ? " ;c\tc\n" : "\t\x01x\r\n");
    INI inMemory(TestBlocks);
    ASSERT_EQ(load(inMemory, text), 0);
    const std::vector<std::string> expected = seen();
    ASSERT_GT(expected.size(), 40u);

    Tests::TempFolder folder;
    auto* file = new StreamedFile;
    ASSERT_TRUE(file->openDisk("Streamed.ini", folder.writeFile("Streamed.ini", text), File::READ | File::BINARY));
    seen().clear();
    INI streamed(TestBlocks);
    streamed.loadOpenFile(file, "Streamed.ini", INI_LOAD_NORMAL, nullptr);
    EXPECT_EQ(seen(), expected);
}

class INIFileSystemTest : public INIReaderTest {
protected:
    void SetUp() override
    {
        INIReaderTest::SetUp();
        m_local = std::make_unique<LocalFileSystem>(m_folder.path());
        TheLocalFileSystem = m_local.get();
        TheFileSystem = &m_fileSystem;
    }
    void TearDown() override
    {
        TheFileSystem = nullptr;
        TheLocalFileSystem = nullptr;
    }

    Tests::TempFolder m_folder;
    std::unique_ptr<LocalFileSystem> m_local;
    FileSystem m_fileSystem;
};

TEST_F(INIFileSystemTest, LoadDirectoryTakesFilesBeforeSubFoldersInNameOrder)
{
    m_folder.writeFile("Data/INI/Object/B.ini", "Block B\n");
    m_folder.writeFile("Data/INI/Object/a.ini", "Block a\n");
    m_folder.writeFile("Data/INI/Object/sub/c.ini", "Block c\n");
    m_folder.writeFile("Data/INI/Object/Aa/d.ini", "Block d\n"); // a sub-folder named before the files
    m_folder.writeFile("Data/INI/Object/notes.txt", "Unknown\n");

    INI ini(TestBlocks);
    RecordingCRC crc;
    ini.loadDirectory("Data\\INI\\Object", false, INI_LOAD_NORMAL, &crc);
    EXPECT_EQ(seen(), (std::vector<std::string>{"a", "B", "d", "c"}));
    EXPECT_EQ(crc.pieces, (std::vector<std::string>{"Block a", "Block B", "Block d", "Block c"}));
    EXPECT_STREQ(ini.getFilename().str(), "None");

    EXPECT_EQ(thrownErrorCode([&] { ini.loadDirectory("", true, INI_LOAD_NORMAL, nullptr); }), ERROR_BAD_INI);
}

// The engine's loader: every definition error it passes on names the file and line and keeps the
// code, for single files and folder loads alike.
TEST_F(INIFileSystemTest, EngineLoaderErrorsNameFileAndLine)
{
    m_folder.writeFile("Data/INI/Bad.ini", "GameData\nEnd\n\nfxlist Deep\n");
    m_folder.writeFile("Data/INI/Folder/a.ini", "");
    m_folder.writeFile("Data/INI/Folder/b.ini", std::string("\xFF\xFE", 2));
    INIDefinitionLoader loader;
    const auto failure = [&](auto&& load) {
        try {
            load();
        } catch (const INIException& error) {
            EXPECT_EQ(error.code(), ERROR_BAD_INI);
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(failure([&] { loader.loadFile("Data\\INI\\Bad.ini", DefinitionLoadMode::Overwrite, nullptr); }),
              "line 4 of 'Data\\INI\\Bad.ini': unknown block keyword 'fxlist' (keywords are case-sensitive: "
              "'FXList') (0xDEAD0006: bad definition data)");
    EXPECT_EQ(
        failure([&] { loader.loadDirectory("Data\\INI\\Folder", DefinitionLoadMode::Overwrite, nullptr); }),
        "'Data\\INI\\Folder\\b.ini' is UTF-16; definition files are 8-bit text (0xDEAD0006: bad definition data)");
    EXPECT_EQ(failure([&] { loader.loadFile("Data\\INI\\Missing.ini", DefinitionLoadMode::Overwrite, nullptr); }),
              "definition file 'Data\\INI\\Missing.ini' not found (0xDEAD0006: bad definition data)");
    TheINIBlockTable = nullptr;
}

// A file that an archive lists but cannot read is named with the archive's reason (not as a missing
// folder); a file above the size cap is left out with a log line and the folder's load goes on.
TEST_F(INIFileSystemTest, UnreadableAndOversizedDefinitionFiles)
{
    ArchiveFileSystem archives;
    TheArchiveFileSystem = &archives;
    archives.mountSource(
        Engine::Vfs::ZipSource::mount("mod.zip", std::make_shared<Engine::Vfs::MemoryByteSource>(Tests::makeZip(
                                                     {{"Data/INI/Object/Damaged.ini", "Block x\n", true, true}}))),
        MountGroup::Mod);
    INIDefinitionLoader loader;
    try {
        loader.loadDirectory("Data\\INI\\Object", DefinitionLoadMode::Overwrite, nullptr);
        ADD_FAILURE() << "a damaged file was read";
    } catch (const INIException& error) {
        EXPECT_STREQ(error.what(),
                     "'Data\\INI\\Object\\Damaged.ini' cannot be read: CRC mismatch (0xDEAD0006: bad definition data)");
    }
    TheINIBlockTable = nullptr;
    TheArchiveFileSystem = nullptr;

    m_folder.writeFile("Data/INI/Big/a.ini", "Block a\n");
    std::filesystem::resize_file(m_folder.writeFile("Data/INI/Big/b.ini", "Block b\n"),
                                 INI::MAX_DEFINITION_FILE_BYTES + 1);
    m_folder.writeFile("Data/INI/Big/c.ini", "Block c\n");
    seen().clear();
    INI ini(TestBlocks);
    ini.loadDirectory("Data\\INI\\Big", false, INI_LOAD_NORMAL, nullptr);
    EXPECT_EQ(seen(), (std::vector<std::string>{"a", "c"}));
    bool logged = false;
    for (const std::string& line : theEngineLog().recentLines())
        logged |= line.find("definition file 'Data\\INI\\Big\\b.ini' left out: 8388609 bytes") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(INIFileSystemTest, LoadFileKeepsNameAndModeWhileLoading)
{
    static std::string during;
    static const BlockParse table[] = {
        {"Show",
         [](INI& ini) {
             during = std::string(ini.getFilename().str()) + " " + std::to_string(ini.getLoadMode()) + " " +
                      std::to_string(ini.getLineNumber());
         }},
        {nullptr, nullptr},
    };
    m_folder.writeFile("Data/INI/GameData.ini", "\nShow\n");
    INI ini(table);
    ini.loadFile("Data\\INI\\GameData.ini", INI_LOAD_OVERRIDE, nullptr);
    EXPECT_EQ(during, "Data\\INI\\GameData.ini 2 2");
    EXPECT_STREQ(ini.getFilename().str(), "None");

    EXPECT_EQ(thrownErrorCode([&] { ini.loadFile("Data\\INI\\Missing.ini", INI_LOAD_NORMAL, nullptr); }),
              ERROR_BAD_INI);
    EXPECT_STREQ(ini.getFilename().str(), "None");
}

} // namespace
