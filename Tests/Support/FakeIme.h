/*
 * Turns a plain description of a candidate list into the little-endian byte block the manager
 * reads, and serves such blocks by list index from public fields. A test builds the bytes, stores
 * them in `lists` under an index, and makes a notice for that same index; nothing ties the two
 * together, so the test has to keep them in step.
 */
#pragma once
// FakeIme: an input method with scripted strings and candidate lists for the input-method manager,
// and the notices it would post. candidateListBytes builds a list in the input method's form.

#include "GameEngine/GameClient/IMEManager.h"
#include "Platform/Os/WindowMessages.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tests {

struct CandidateListSpec {
    uint32_t style = 1;
    uint32_t selection = 0;
    uint32_t pageStart = 0;
    uint32_t pageSize = 9;
    std::vector<std::u16string> candidates;
};

inline void appendWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

inline void putWord(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value)
{
    // Overwrites in place and never grows the vector, so the four bytes from `at` must already
    // exist.
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Layout: six header words, one offset word per candidate, then the zero-terminated UTF-16
// strings. With "a" and "bc" the header takes 24 bytes and the offsets 8, so the strings start at
// 32 and 36 and the total is 42.
inline std::vector<uint8_t> candidateListBytes(const CandidateListSpec& spec)
{
    std::vector<uint8_t> bytes;
    const uint32_t count = static_cast<uint32_t>(spec.candidates.size());
    for (const uint32_t word : {0u, spec.style, count, spec.selection, spec.pageStart, spec.pageSize})
        appendWord(bytes, word);
    const std::size_t offsets = bytes.size();
    // The whole offset table is reserved before any string is added, so the current size is each
    // string's offset from the start of the block.
    bytes.resize(bytes.size() + std::size_t{count} * 4);
    for (uint32_t i = 0; i < count; ++i) {
        putWord(bytes, offsets + std::size_t{i} * 4, static_cast<uint32_t>(bytes.size()));
        for (const char16_t unit : spec.candidates[i]) {
            bytes.push_back(static_cast<uint8_t>(unit));
            bytes.push_back(static_cast<uint8_t>(unit >> 8));
        }
        bytes.push_back(0);
        bytes.push_back(0);
    }
    // The first word was written as 0 because the total size is known only once the last string is
    // in.
    putWord(bytes, 0, static_cast<uint32_t>(bytes.size()));
    return bytes;
}

class FakeIme final : public IMEManagerTextSource {
public:
    std::u16string compositionText() override { return composition; }
    std::u16string resultText() override { return result; }
    std::vector<uint8_t> candidateList(int32_t index) override
    {
        const auto found = lists.find(index);
        return found != lists.end() ? found->second : std::vector<uint8_t>();
    }
    uint32_t properties() override { return propertyBits; }

    // The notice as the input method posts it (lParam: the bit of the list index).
    static Os::WindowMessage notice(uint32_t code, int32_t listIndex = 0)
    {
        Os::WindowMessage message;
        message.message = Os::WM_IME_NOTIFY;
        message.wParam = code;
        // Index 0 gives 1 and index 3 gives 8. The one is 64 bits wide, so indexes above 31 still
        // shift correctly.
        message.lParam = int64_t{1} << listIndex;
        return message;
    }

    std::u16string composition;
    std::u16string result;
    std::map<int32_t, std::vector<uint8_t>> lists;
    uint32_t propertyBits = 0;
};

} // namespace Tests
