#pragma once
// NameKeyDictionary: typed values keyed by name keys (map-object, side and team properties).
//
// Pairs are kept sorted by key, so lookups are binary searches. A copy shares the pairs; the first
// write to either copy gives it its own pairs (copy-on-write). A getter whose key is missing or holds
// another type returns false, 0, 0.0 or the empty string and sets the optional found flag to false;
// a hit sets it to true. A setter replaces the key's value (and type) or inserts the pair in key
// order. Like the engine strings, one dictionary object is not written from two threads at once.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <memory>
#include <vector>

class NameKeyDictionary {
public:
    enum DataType : int {
        DICT_NONE = -1, // the answer for a missing key
        DICT_BOOL = 0,
        DICT_INT = 1,
        DICT_REAL = 2,
        DICT_ASCIISTRING = 3,
        DICT_UNICODESTRING = 4,
    };

    // Room for pairCount pairs before the first insertion reallocates.
    explicit NameKeyDictionary(int pairCount = 0);

    // Releases all pairs (this copy's reference to them).
    void clear();

    int getPairCount() const;
    // Pairs in key order, index 0 .. getPairCount() - 1; NAMEKEY_INVALID / DICT_NONE outside.
    NameKeyType getNthKey(int index) const;
    DataType getNthType(int index) const;

    // The type stored under key; DICT_NONE when missing.
    DataType getType(NameKeyType key) const;
    bool known(NameKeyType key) const { return getType(key) != DICT_NONE; }

    bool getBool(NameKeyType key, bool* found = nullptr) const;
    int getInt(NameKeyType key, bool* found = nullptr) const;
    float getReal(NameKeyType key, bool* found = nullptr) const;
    AsciiString getAsciiString(NameKeyType key, bool* found = nullptr) const;
    UnicodeString getUnicodeString(NameKeyType key, bool* found = nullptr) const;

    void setBool(NameKeyType key, bool value);
    void setInt(NameKeyType key, int value);
    void setReal(NameKeyType key, float value);
    void setAsciiString(NameKeyType key, const AsciiString& value);
    void setUnicodeString(NameKeyType key, const UnicodeString& value);

    // True when both dictionaries share their pairs (copies not written since).
    bool sharesPairsWith(const NameKeyDictionary& other) const { return m_pairs && m_pairs == other.m_pairs; }

private:
    struct Pair {
        NameKeyType key = NAMEKEY_INVALID;
        DataType type = DICT_NONE;
        union {
            bool boolValue;
            int intValue;
            float realValue = 0.0f;
        };
        AsciiString asciiValue;
        UnicodeString unicodeValue;
    };
    using Pairs = std::vector<Pair>;

    const Pair* find(NameKeyType key, DataType type, bool* found) const;
    // The pair of key in this dictionary's own pairs, inserted in key order when missing, its old
    // value cleared and its type set.
    Pair& setPair(NameKeyType key, DataType type);

    std::shared_ptr<Pairs> m_pairs;
    int m_reserve = 0;
};
