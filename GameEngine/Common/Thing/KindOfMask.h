#pragma once
// KindOfMaskType: the set of kind-of bits of an object type, one bit per name of the kind-of list
// (kindOfNames(), NameLists.h), KINDOF_COUNT (116) bits. Testing or setting a bit outside 0 to 115
// throws std::out_of_range ("invalid bitset position").

#include "GameEngine/Common/Thing/BitWords.h"
#include "GameEngine/Settings/XferValueTypes.h" // KindOfType, KINDOF_COUNT

#include <cstdint>

class INI;

class KindOfMaskType {
public:
    static constexpr int BIT_COUNT = KINDOF_COUNT;
    static constexpr int WORD_COUNT = 2;

    bool test(KindOfType bit) const { return testBitWord(m_words, bit, BIT_COUNT); }
    void set(KindOfType bit, bool value = true);
    void clear() { m_words[0] = m_words[1] = 0; }
    bool any() const { return (m_words[0] | m_words[1]) != 0; }
    int count() const;
    // True when the sets share a bit.
    bool anyIntersectionWith(const KindOfMaskType& other) const;
    // True when every bit of `part` is set here.
    bool containsAll(const KindOfMaskType& part) const;

    uint64_t* words() { return m_words; }
    const uint64_t* words() const { return m_words; }
    bool operator==(const KindOfMaskType&) const = default;

    // Field parser (KindOfMaskType): the named-set rules (NamedSet.h) over this program's kind-of
    // names.
    static void parse(INI& ini, void* instance, void* store, const void* userData);
    // The bit of a kind-of name of this program (ignoring case); ERROR_BUG for a name not in the list.
    // For the engine's own code the airfield's bit answers to both rule sets' spellings
    // ("FS_AIRFIELD", "AIRFIELD"); definition files are read with this program's names only.
    static KindOfType bitOf(const char* name);
    // The same in a given name list (kindOfNamesFor).
    static KindOfType bitIn(const char* const* names, const char* name);
    // The airfield's bit: "FS_AIRFIELD" in the expansion, "AIRFIELD" in the base game.
    static constexpr KindOfType AirfieldKind = 106;

private:
    uint64_t m_words[WORD_COUNT] = {0, 0};
};
