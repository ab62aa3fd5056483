/*
 * Implements the set operations on the two 64-bit words of a kind-of set, and the lookup from a
 * kind's name to its bit number. A bit number is the name's index in the list, so parse and bitOf
 * agree because both use kindOfNames().
 */
#include "GameEngine/Common/Thing/KindOfMask.h"

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/INI/NamedSet.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/BitWords.h"

#include <bit>
#include <stdexcept>

void KindOfMaskType::set(KindOfType bit, bool value)
{
    setBitWord(m_words, bit, value, BIT_COUNT);
}

int KindOfMaskType::count() const
{
    // Whole words are counted, so code writing through words() must leave the 12 bits above 115
    // clear.
    return std::popcount(m_words[0]) + std::popcount(m_words[1]);
}

bool KindOfMaskType::anyIntersectionWith(const KindOfMaskType& other) const
{
    return ((m_words[0] & other.m_words[0]) | (m_words[1] & other.m_words[1])) != 0;
}

bool KindOfMaskType::containsAll(const KindOfMaskType& part) const
{
    // What remains is in `part` but not here: part 0b110 against 0b010 leaves 0b100, so false. An
    // empty `part` is always contained.
    return (part.m_words[0] & ~m_words[0]) == 0 && (part.m_words[1] & ~m_words[1]) == 0;
}

void KindOfMaskType::parse(INI& ini, void*, void* store, const void*)
{
    auto* mask = static_cast<KindOfMaskType*>(store);
    parseNamedSet(ini, kindOfNames(), mask->m_words, BIT_COUNT);
}

KindOfType KindOfMaskType::bitOf(const char* name)
{
    return bitIn(kindOfNames(), name);
}

KindOfType KindOfMaskType::bitIn(const char* const* names, const char* name)
{
    // The list must end in null; a match here wins over the airfield spellings below.
    for (int i = 0; names[i] != nullptr; ++i) {
        if (AsciiString(names[i]).compareNoCase(name) == 0)
            return i;
    }
    // The engine's code names kinds as the expansion does; the one kind the base game spells
    // differently (the airfield) answers to both spellings, so that code runs under either rules.
    for (const bool expansion : {true, false})
        if (AsciiString(kindOfNamesFor(expansion)[AirfieldKind]).compareNoCase(name) == 0)
            return AirfieldKind;
    throw ERROR_BUG;
}
