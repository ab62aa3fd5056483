#pragma once
// The two string-file formats: the compiled CSF file and the plain-text STR file, their readers and
// the rules that turn a parsed text into the text the game text manager stores.
//
// Both readers take the whole file as bytes and never read past its end. Parsed texts stay raw: a
// CSF text as its UTF-16 units, an STR text as one unit per byte (still escaped).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct StringEntry {
    std::string label;
    std::u16string text;
    // The name of the spoken line that belongs to the text; kept, never looked up.
    std::string speech;
    // STR only: the entry had a quoted text line.
    bool hasText = false;
};

// CSF limits, in bytes for labels and speech names and in 16-bit units for texts.
constexpr std::size_t CSF_HEADER_SIZE = 24;
constexpr uint32_t CSF_MAX_LABEL_LENGTH = 10239;
constexpr uint32_t CSF_MAX_TEXT_LENGTH = 20478;
constexpr uint32_t CSF_MAX_SPEECH_LENGTH = 10239;

// Results of loadCsfStrings.
enum CsfResult : int {
    CSF_OK = 0,
    CSF_BAD_MAGIC = 1,
    CSF_TOO_SHORT = 2,
    CSF_BAD_LABEL_COUNT = 3,
    CSF_BAD_TAG = 4,
    CSF_TRUNCATED = 5,
    CSF_TOO_LONG = 6,
};

struct CsfStrings {
    int32_t version = 0;
    // -1 when the version (1 or less) stores none.
    int32_t languageId = -1;
    std::vector<StringEntry> entries;
};

// Parses a whole CSF file. The entries are cleared first; on an error the entries read before it
// stay in the result. Only the first string of a label is kept.
int loadCsfStrings(std::span<const uint8_t> data, CsfStrings& result);

// STR limits: characters of a line, and characters scanned for a quoted text from its opening quote.
constexpr std::size_t STR_MAX_LINE_LENGTH = 10238;
constexpr std::size_t STR_MAX_TEXT_SCAN = 10239;
constexpr std::size_t STR_MAX_SPEECH_LENGTH = 10238;

// Parses a whole STR file into entries (cleared first). True when the data ended outside an entry;
// a file that ends inside an entry keeps every entry, that last one included, and answers false.
bool loadStrStrings(std::span<const uint8_t> data, std::vector<StringEntry>& entries);

// Removes spaces and the control characters 9 to 13 at both ends.
std::string_view trimBlanks(std::string_view line);

// Reads a quoted text and its speech name: first from lineRest (the rest of the opening line after
// the quote, ending in a line feed), then from data at position. position moves past the line that
// ends the speech name. The text holds one unit per byte, escapes still in place.
void parseStrQuotedText(std::string_view lineRest, std::span<const uint8_t> data, std::size_t& position,
                        std::u16string& text, std::string& speech);

// STR texts: backslash escapes become their characters (at most 10239 units are read).
std::u16string unescapeStrText(std::u16string_view text);

// Every stored text: runs of spaces become one, spaces at the start, at the end and beside a tab or
// line feed are dropped.
std::u16string foldBlanks(std::u16string_view text);
