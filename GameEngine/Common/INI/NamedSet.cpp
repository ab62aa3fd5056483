/*
 * Reads the remaining tokens of a definition line and turns the names on it into bits. One reader
 * modifies or replaces an existing set of any size, held in 64-bit words; the other builds one
 * value of up to 64 bits from a full start. Both advance the INI token stream to its end unless
 * NONE stops the first early, and both map names to indexes through INI::lookupNameIndex.
 */
#include "GameEngine/Common/INI/NamedSet.h"

#include "GameEngine/Common/INI/INI.h"

#include <strings.h>
#include <vector>

namespace {

uint64_t allBits(int bitCount)
{
    // Shifting a 64-bit value by 64 is undefined, so a full word is a case of its own; 4 bits give
    // 0xF.
    return bitCount >= 64 ? ~uint64_t(0) : (uint64_t(1) << bitCount) - 1;
}

} // namespace

void parseNamedSet(INI& ini, const char* const* names, uint64_t* words, int bitCount)
{
    if (names == nullptr || names[0] == nullptr || words == nullptr || bitCount <= 0)
        throw ERROR_BAD_INI;

    const int wordCount = (bitCount + 63) / 64;
    // Edits go to a copy, so a throw halfway through the line leaves the caller's words as they
    // were.
    std::vector<uint64_t> result(words, words + wordCount);
    bool sawPlain = false;
    bool sawModifier = false;

    for (const char* token = ini.nextTokenOrNull(); token != nullptr; token = ini.nextTokenOrNull()) {
        if (strcasecmp(token, "NONE") == 0) {
            if (sawPlain || sawModifier)
                throw ERROR_BAD_INI;
            result.assign(wordCount, 0);
            break;
        }
        const bool modifier = token[0] == '+' || token[0] == '-';
        if (modifier ? sawPlain : sawModifier)
            throw ERROR_BAD_INI;

        const int32_t index = INI::lookupNameIndex(modifier ? token + 1 : token, names);
        if (index >= bitCount)
            throw ERROR_BUG;
        // Only the first plain name clears; later ones add to it.
        if (!modifier && !sawPlain)
            result.assign(wordCount, 0);
        const uint64_t bit = uint64_t(1) << (index % 64);
        uint64_t& word = result[static_cast<std::size_t>(index / 64)];
        if (token[0] == '-')
            word &= ~bit;
        else
            word |= bit;
        (modifier ? sawModifier : sawPlain) = true;
    }

    for (int i = 0; i < wordCount; ++i)
        words[i] = result[static_cast<std::size_t>(i)];
}

uint64_t parseFullStartSet(INI& ini, const char* const* names, int bitCount, SetBitOrder order)
{
    const uint64_t full = allBits(bitCount);
    uint64_t result = full;

    const char* token = ini.nextTokenOrNull();
    if (token == nullptr)
        throw ERROR_BAD_INI;
    for (; token != nullptr; token = ini.nextTokenOrNull()) {
        if (strcasecmp(token, "ALL") == 0) {
            result = full;
            continue;
        }
        if (strcasecmp(token, "NONE") == 0) {
            result = 0;
            continue;
        }
        if (token[0] != '+' && token[0] != '-')
            throw ERROR_BAD_INI;

        const int32_t index = INI::lookupNameIndex(token + 1, names);
        // Adding 31 avoids a negative remainder: index 0 gives 31, index 1 gives 0, index 20 gives
        // 19. The first name therefore needs a bitCount of 32.
        const int bitNumber = order == SetBitOrder::INDEX_MINUS_ONE ? (index + 31) % 32 : index;
        if (bitNumber >= bitCount)
            throw ERROR_BUG;
        const uint64_t bit = uint64_t(1) << bitNumber;
        if (token[0] == '+')
            result |= bit;
        else
            result &= ~bit;
    }
    return result;
}
