#pragma once
// Writes CSF string files for tests and fuzz seeds: labels with their strings, and raw pieces for
// files that break the format on purpose.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CsfWriter {
public:
    // The header; labelCount is written as given, so a test can announce more or fewer labels.
    explicit CsfWriter(uint32_t labelCount, uint32_t version = 3, uint32_t languageId = 0)
    {
        raw(" FSC");
        u32(version);
        u32(labelCount);
        u32(labelCount);
        u32(0);
        u32(languageId);
    }

    // A label record header; the strings follow through text().
    CsfWriter& label(std::string_view name, uint32_t stringCount = 1)
    {
        raw(" LBL");
        u32(stringCount);
        u32(static_cast<uint32_t>(name.size()));
        raw(name);
        return *this;
    }

    // A string record. Each character is stored inverted; a speech name makes it a "WRTS" record.
    CsfWriter& text(std::u16string_view characters, std::string_view speech = {}, bool withSpeech = false)
    {
        raw(withSpeech || !speech.empty() ? "WRTS" : " RTS");
        u32(static_cast<uint32_t>(characters.size()));
        for (const char16_t c : characters)
            u16(static_cast<uint16_t>(~c));
        if (withSpeech || !speech.empty()) {
            u32(static_cast<uint32_t>(speech.size()));
            raw(speech);
        }
        return *this;
    }

    // Units stored as given (not inverted), for texts with stored zero units.
    CsfWriter& storedText(const std::vector<uint16_t>& units)
    {
        raw(" RTS");
        u32(static_cast<uint32_t>(units.size()));
        for (const uint16_t unit : units)
            u16(unit);
        return *this;
    }

    CsfWriter& raw(std::string_view bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    CsfWriter& u32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    CsfWriter& u16(uint16_t value)
    {
        m_bytes.push_back(static_cast<uint8_t>(value));
        m_bytes.push_back(static_cast<uint8_t>(value >> 8));
        return *this;
    }

    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};
