#pragma once
// INI: the reader of the games' definition files. A file is a series of top-level blocks: a line
// with a block keyword (and usually a name), field lines, then an "End" line. The reader takes the
// file line by line, dispatches each top-level line by its first word to the block table's handler,
// and offers the handlers a tokenizer over the current line and a field loop that fills an object
// through field-parse tables (FieldParse.h). The field parsers and token scanners convert the
// definition units: time in milliseconds is stored in logic frames (30 a second), speeds per second
// per frame, degrees in radians, percentages as fractions.
//
// A reader is a short-lived value object, idle (file name "None", no file) or loading one file;
// every load returns it to idle, on success and on error. Its line buffer, tokenizer position,
// quoted-string buffers and checksum feed are its own, so readers on different threads do not
// meet; one reader is used by one thread at a time.
//
// Definition files from downloaded maps are outside input: every read and scan is bounded, and a
// number too large for its field is ERROR_BUG rather than a silent wrap.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/FileSystem/File.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

class Xfer;

// The top-level block table the readers dispatch with (ended by a null keyword). Installed by the
// definition stores' block table; while null every keyword is unknown.
extern const BlockParse* TheINIBlockTable;

// Load modes. Only the comparison with INI_LOAD_OVERRIDE is ever made: the test-aid key map's mode
// is handled like a normal load.
enum INILoadMode : uint32_t {
    INI_LOAD_NONE = 0,
    INI_LOAD_NORMAL = 1,
    INI_LOAD_OVERRIDE = 2, // definitions become overrides on top of existing ones
    INI_LOAD_TEST_AIDS = 3,
};

class INI {
public:
    static constexpr int READ_BUFFER_SIZE = 8192;
    // Characters a line holds; a longer physical line continues as the next line.
    static constexpr int MAX_CHARS_PER_LINE = 1028;
    // Largest definition file loadFile reads: the largest honest ones hold well under 1 MiB.
    static constexpr uint64_t MAX_DEFINITION_FILE_BYTES = uint64_t(8) << 20;

    // Separator texts for the tokenizer.
    static constexpr const char* SEPS = " \n\r\t=";
    static constexpr const char* SEPS_PERCENT = " \n\r\t=%";
    static constexpr const char* SEPS_COLON = " \n\r\t=:";
    static constexpr const char* SEPS_QUOTE = "\"\n=";
    static constexpr const char* END_TOKEN = "END";

    // Dispatches with `blockTable`, or with TheINIBlockTable as it stands at construction when null.
    explicit INI(const BlockParse* blockTable = nullptr);
    ~INI();
    INI(const INI&) = delete;
    INI& operator=(const INI&) = delete;

    // Reads one file (local files first, then archives) and dispatches its blocks. Throws
    // ERROR_BAD_INI when the file is missing, when a file is already loading on this reader, for an
    // unknown keyword and for a file that is not 8-bit text (a byte-order mark, UTF-16); an error
    // inside a block becomes an INIException naming the file and the block's first line. Before
    // anything is thrown, the detail (file, line number, field, what was wrong) is written to the
    // engine log and kept in errorDetail(): for a file that exists but cannot be read, "'<file>' cannot
    // be read: <reason>". A file larger than MAX_DEFINITION_FILE_BYTES is left out with a log line
    // naming it and its size, and nothing is thrown. `crcFeed` (may be null) receives the text of
    // every line read. The reader is idle again afterwards on every path.
    void loadFile(const AsciiString& fileName, INILoadMode loadMode, Xfer* crcFeed);
    // Loads every "*.ini" file under the folder: the files directly in it first, then those of its
    // sub-folders, each pass in case-insensitive name order. Sub-folders are always searched
    // (`subFolders` is accepted for the callers' sake). An empty folder name is ERROR_BAD_INI.
    void loadDirectory(AsciiString folderName, bool subFolders, INILoadMode loadMode, Xfer* crcFeed);

    // Dispatches the blocks of an already open file as loadFile does after opening. Takes the file:
    // it is marked delete-on-close and closed (so freed) on every path. For content that does not
    // come through the file system.
    void loadOpenFile(File* file, const AsciiString& fileName, INILoadMode loadMode, Xfer* crcFeed);

    // What went wrong in the last load ("line 12 of 'Data\INI\Weapon.ini': unknown field 'Rnage'");
    // empty when it succeeded. Kept after the reader is idle again.
    const std::string& errorDetail() const { return m_errorDetail; }
    // Records `what` at the current line and file as the error detail, then throws `code`.
    [[noreturn]] void failAtLine(const char* what, ErrorCode code = ERROR_BAD_INI);
    // The same for an earlier line of the current file (a row whose own block has been read since).
    [[noreturn]] void failAtLine(uint32_t line, const char* what, ErrorCode code = ERROR_BAD_INI);

    // Back to idle: the file closed, name "None", counters, load type, end flag and feed cleared.
    void closeFile();

    // Reads the next line into the line buffer (after the end of the file: an empty line) and
    // restarts the tokenizer on it.
    void readLine();

    AsciiString getFilename() const { return m_fileName; }
    uint32_t getLineNumber() const { return m_lineNumber; }
    INILoadMode getLoadMode() const { return m_loadMode; }
    bool isEOF() const { return m_endOfFile; }
    // The current line's text up to its first zero (as far as the tokenizer has left it).
    const char* getLine() const { return m_line; }

    const char* separators() const { return SEPS; }
    const char* percentSeparators() const { return SEPS_PERCENT; }
    const char* colonSeparators() const { return SEPS_COLON; }
    const char* quoteSeparators() const { return SEPS_QUOTE; }

    // ---- Tokenizer: continues on the current line; `separators` null means SEPS.
    // The next token; ERROR_BAD_INI at the end of the line.
    const char* nextToken(const char* separators = nullptr);
    // The next token, or null at the end of the line.
    const char* nextTokenOrNull(const char* separators = nullptr);
    // Reads "label:value" (colon separators), the label compared ignoring case; answers the value.
    // ERROR_BAD_INI for a missing token or another label.
    const char* nextLabeledToken(const char* label);
    // The next token, or a text in double quotes with its words joined by a blank and the quotes
    // removed; the empty string at the end of the line.
    AsciiString nextQuotedString();
    // As nextQuotedString, but a single quoted word is taken whole and an unclosed quote with
    // nothing after it is ERROR_BAD_INI.
    AsciiString nextQuotedStringChecked();

    // ---- Field loops: read the block's lines up to "End" (any case) into `object`. A null object,
    // an unknown field and a file ending before "End" are ERROR_BAD_INI; any exception of a field
    // parser becomes an INIException naming line, file and field.
    void parseFields(void* object, const FieldParse* table);
    void parseFieldsWith(void* object, void (*build)(FieldParseChain& chain));
    void parseFieldsChain(void* object, const FieldParseChain& chain);

    // ---- Token scanners: one token in, a value out; ERROR_BAD_INI for a bad token. Numbers scan
    // like "%d", "%u" and "%f" (a decimal or exponent form): characters after the number are
    // ignored; a value outside the 32-bit range (the float range for reals) is ERROR_BUG. For "%u" a
    // leading minus wraps (-1 is 4294967295).
    static bool scanBoolToken(const char* token);
    static int32_t scanIntToken(const char* token);
    // 0 to 1,000.
    static int32_t scanIntValue(const char* token);
    static uint32_t scanUnsignedToken(const char* token);
    static float scanRealToken(const char* token);
    static float scanPercentToken(const char* token);
    // Index of the name (ignoring case) in a null-ended list; a null list or unknown name fails.
    static int32_t lookupNameIndex(const char* token, const char* const* names);
    // Value of the row whose name matches (ignoring case).
    static int32_t scanLookupToken(const char* token, const LookupListRec* rows);
    // The science of that name; ERROR_BUG while the science store does not exist.
    static int32_t scanScienceToken(const char* token);

    // Frames for a duration in milliseconds: ms x 0.03 in single precision, rounded up.
    static uint32_t millisecondsToFrames(uint32_t milliseconds);

    // ---- Field parsers (INIFieldParseProc), each storing the type named in its comment.
    static void parseInt(INI& ini, void* instance, void* store, const void* userData);           // int32_t
    static void parsePositiveInt(INI& ini, void* instance, void* store, const void* userData);   // int32_t 0..1000
    static void parseUnsignedInt(INI& ini, void* instance, void* store, const void* userData);   // uint32_t
    static void parseUnsignedShort(INI& ini, void* instance, void* store, const void* userData); // uint16_t
    static void parseByte(INI& ini, void* instance, void* store, const void* userData);          // uint8_t
    static void parseReal(INI& ini, void* instance, void* store, const void* userData);          // float
    static void parsePositiveReal(INI& ini, void* instance, void* store,
                                  const void* userData); // float, stored, then > 0
    static void parsePercentToReal(INI& ini, void* instance, void* store, const void* userData); // float, "50%" is 0.5
    static void parseDegreesToRadians(INI& ini, void* instance, void* store, const void* userData);
    static void parseDegreesPerSecond(INI& ini, void* instance, void* store, const void* userData); // radians a frame
    static void parsePerSecond(INI& ini, void* instance, void* store, const void* userData);        // per frame
    static void parsePerSecondSquared(INI& ini, void* instance, void* store, const void* userData); // per frame squared
    static void parseMillisecondsToFramesReal(INI& ini, void* instance, void* store, const void* userData);  // float
    static void parseMillisecondsToFrames(INI& ini, void* instance, void* store, const void* userData);      // uint32_t
    static void parseMillisecondsToFramesShort(INI& ini, void* instance, void* store, const void* userData); // uint16_t

    static void parseBool(INI& ini, void* instance, void* store, const void* userData); // bool
    // uint32_t; userData: the mask (as an integer) that "yes" sets and "no" clears.
    static void parseBoolBit(INI& ini, void* instance, void* store, const void* userData);
    // userData: a null-ended name list; int32_t and uint8_t.
    static void parseNameIndex(INI& ini, void* instance, void* store, const void* userData);
    static void parseNameIndexByte(INI& ini, void* instance, void* store, const void* userData);
    // userData: LookupListRec rows; int32_t.
    static void parseNameValue(INI& ini, void* instance, void* store, const void* userData);
    // userData: a null-ended name list; uint32_t and uint8_t sets by the named-set rules
    // (NamedSet.h).
    static void parseNameFlags(INI& ini, void* instance, void* store, const void* userData);
    static void parseNameFlagsByte(INI& ini, void* instance, void* store, const void* userData);
    // uint64_t damage-type set, bits 0 to 38; starts full.
    static void parseBitMask39(INI& ini, void* instance, void* store, const void* userData);
    // uint32_t death-type and veterancy sets; start full (NamedSet.h).
    static void parseDeathTypes(INI& ini, void* instance, void* store, const void* userData);
    static void parseVeterancyLevels(INI& ini, void* instance, void* store, const void* userData);
    // uint64_t object-status set by the named-set rules (NamedSet.h).
    static void parseObjectStatusMask(INI& ini, void* instance, void* store, const void* userData);
    // RandomVariable: low, high, optional distribution name (UNIFORM without one).
    static void parseRandomRange(INI& ini, void* instance, void* store, const void* userData);

    // Labelled values: X:1 Y:2, R:255 G:0 B:0 [A:255]; labels ignore case.
    static void parseCoord2D(INI& ini, void* instance, void* store, const void* userData);     // Coord2D
    static void parseCoord3D(INI& ini, void* instance, void* store, const void* userData);     // Coord3D
    static void parseIntCoord2D(INI& ini, void* instance, void* store, const void* userData);  // ICoord2D
    static void parseColorInt(INI& ini, void* instance, void* store, const void* userData);    // Color 0xAARRGGBB
    static void parseColorIntAlt(INI& ini, void* instance, void* store, const void* userData); // RGBAColorInt
    static void parseColorReal(INI& ini, void* instance, void* store, const void* userData);   // RGBColor

    static void parseAsciiString(INI& ini, void* instance, void* store, const void* userData);  // AsciiString
    static void parseQuotedString(INI& ini, void* instance, void* store, const void* userData); // AsciiString
    // UnicodeString: a string-table label's text; an empty text is ERROR_BAD_INI.
    static void parseLabelText(INI& ini, void* instance, void* store, const void* userData);
    // std::vector<AsciiString>.
    static void parseStringList(INI& ini, void* instance, void* store, const void* userData);
    static void parseStringListAppend(INI& ini, void* instance, void* store, const void* userData);
    static void parseCommaList(INI& ini, void* instance, void* store, const void* userData);
    static void parseScience(INI& ini, void* instance, void* store, const void* userData);     // ScienceType
    static void parseScienceList(INI& ini, void* instance, void* store, const void* userData); // ScienceVec

    // References by name (DefinitionLookup.h); the field holds a const pointer to the definition.
    static void parseArmorTemplate(INI& ini, void* instance, void* store, const void* userData);
    static void parseDamageFX(INI& ini, void* instance, void* store, const void* userData);
    static void parseWeaponTemplate(INI& ini, void* instance, void* store, const void* userData);
    static void parseObjectCreationList(INI& ini, void* instance, void* store, const void* userData);
    static void parseFXList(INI& ini, void* instance, void* store, const void* userData);
    static void parseParticleSystemTemplate(INI& ini, void* instance, void* store, const void* userData);
    static void parseMappedImage(INI& ini, void* instance, void* store, const void* userData);
    static void parseThingTemplate(INI& ini, void* instance, void* store, const void* userData);
    static void parseUpgradeTemplate(INI& ini, void* instance, void* store, const void* userData);
    static void parseSpecialPowerTemplate(INI& ini, void* instance, void* store, const void* userData);

    // Audio events (INIAudioParsers.cpp). AudioEventRTS: the token names the event, "NoSound" empties
    // it; then the audio manager attaches the name's description. DynamicAudioEventRTS* (owned by the
    // field's object): "NoSound" deletes the event and nulls the field; another name creates the
    // event when the field is null and names it; an event left in the field gets its description.
    static void parseAudioEvent(INI& ini, void* instance, void* store, const void* userData);
    static void parseDynamicAudioEvent(INI& ini, void* instance, void* store, const void* userData);

private:
    // Makes the next bytes of the file readable at m_readData: a file in memory in place, any other
    // through the read buffer. False (end flag set) when the file gives no more bytes.
    bool refill();
    // Refuses a file that starts like UTF-16 or with a byte-order mark, before its first line.
    void checkTextEncoding();
    // Keeps the detail of `error` when none was recorded: the text of an INIException, else the
    // error code at the current line.
    void noteError(std::exception_ptr error);
    // Writes the error detail (noted from `error` when none was recorded) to the engine log.
    void logError(std::exception_ptr error);
    // The log detail of a field parser that failed (called inside its catch): the field, the value
    // it was given when it failed on its own line, and the inner error.
    std::string fieldFailure(const char* field, uint32_t valueStart, uint32_t fieldLine) const;
    void dispatchBlocks();
    // Records why a top-level line names no block (`row`: its row in the table, or the end row)
    // and throws ERROR_BAD_INI.
    [[noreturn]] void failUnknownKeyword(const char* keyword, const BlockParse* row);
    void feedChecksum();
    // Appends `length` characters of `text` to a quote buffer holding `used` characters, up to its
    // limit of MAX_CHARS_PER_LINE - 1 characters; the new length.
    static std::size_t appendBounded(char* buffer, std::size_t used, const char* text, std::size_t length);
    // The text nextQuotedString answers, in the line or the quote buffer (valid until the next read).
    std::string_view nextQuotedText();
    // Drops a '"' ending the buffer's `length` characters; the new length.
    static std::size_t removeTrailingQuote(char* buffer, std::size_t length);
    // True when a quoted text's second piece is joined with a blank: not empty, its second character
    // not a tab.
    static bool joinsWithBlank(const char* piece);

    const BlockParse* m_blockTable;
    FilePtr m_file;
    char m_readBuffer[READ_BUFFER_SIZE];
    const char* m_readData = m_readBuffer; // m_bufferFill bytes: the read buffer or a memory file's content
    uint32_t m_readPos = 0;
    uint32_t m_bufferFill = 0;
    AsciiString m_fileName;
    INILoadMode m_loadMode = INI_LOAD_NONE;
    uint32_t m_lineNumber = 0;
    bool m_lineContinues = false; // the last line read stopped at the length limit: the next one is its rest
    char m_line[MAX_CHARS_PER_LINE + 1];
    uint32_t m_lineLength = 0; // characters of m_line before its comment
    // Index in m_line where the tokenizer continues; never past the line's terminator.
    uint32_t m_tokenPos = 0;
    bool m_endOfFile = false;
    Xfer* m_crcFeed = nullptr;
    std::string m_errorDetail;
    // Work buffer of the quoted-string readers.
    char m_quoteBuffer[MAX_CHARS_PER_LINE + 1];
};
