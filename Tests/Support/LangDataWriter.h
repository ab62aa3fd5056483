#pragma once
// Writes word lists in the language filter's "langdata.dat" form: each unit of a word stored
// exclusive-or the mask, words separated by the unmasked separator. Used by tests, the fuzz seeds
// and the sample data.

#include "GameEngine/GameClient/LanguageFilter.h"

#include <cstdint>
#include <string_view>
#include <vector>

class LangDataWriter {
public:
    explicit LangDataWriter(uint16_t mask = LANGDATA_WORD_MASK) : m_mask(mask) {}

    LangDataWriter& word(std::u16string_view characters)
    {
        for (const char16_t c : characters)
            unit(static_cast<uint16_t>(c ^ m_mask));
        unit(LANGDATA_SEPARATOR);
        return *this;
    }
    // A stored unit as given (separators, the end mark, broken data).
    LangDataWriter& unit(uint16_t stored)
    {
        m_bytes.push_back(static_cast<uint8_t>(stored));
        m_bytes.push_back(static_cast<uint8_t>(stored >> 8));
        return *this;
    }

    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    uint16_t m_mask;
    std::vector<uint8_t> m_bytes;
};

// The sample data's word list: two invented words.
inline std::vector<uint8_t> sampleLangData()
{
    return LangDataWriter().word(u"gribble").word(u"snorkwump").bytes();
}
