#pragma once
// LanguageFilter (TheLanguageFilter): masks listed words in text that players and map makers wrote
// (chat lines, a map's strings) with asterisks of the same length.
//
// The word list "langdata.dat" is a run of 16-bit little-endian units: words separated by a stored
// 0x0020, each unit of a word stored exclusive-or LANGDATA_WORD_MASK, at most
// LANGDATA_MAX_WORD_LENGTH units a word (a longer one is read to its separator and dropped). The
// list ends with the file or at a stored 0xFFFF after the first unit of a word (that word is not
// taken). A word that does not decode to printable characters means the file was not written with
// this mask: the whole list is refused and the filter stays off.
//
// Words and tokens are normalised before they are compared (look-alike digits and signs become
// letters, joining marks are dropped) and compared without case (ASCII and Latin-1 letters; never
// the process locale). Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>

constexpr uint16_t LANGDATA_WORD_MASK = 0xDA5C;
constexpr uint16_t LANGDATA_SEPARATOR = 0x0020;
constexpr uint16_t LANGDATA_END = 0xFFFF;
constexpr std::size_t LANGDATA_MAX_WORD_LENGTH = 127;

class LanguageFilter : public SubsystemInterface {
public:
    static constexpr const char* WordListFile = "langdata.dat";

    LanguageFilter();
    ~LanguageFilter() override;

    // Empties the word set and reads the word list through the game file system.
    void init() override;
    void reset() override { init(); }

    // Replaces the word set by the words of a word list. False (and an empty set) when the list
    // fails the mask check.
    bool loadWordList(std::span<const uint8_t> bytes);

    // Masks every listed token of the text at its own place.
    void filterText(UnicodeString& text) const;

    static std::u16string normaliseWord(std::u16string_view word);

    std::size_t wordCount() const { return m_words.size(); }

private:
    struct CaselessLess {
        bool operator()(const std::u16string& a, const std::u16string& b) const;
    };
    std::set<std::u16string, CaselessLess> m_words;
};
