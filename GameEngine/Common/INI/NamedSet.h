#pragma once
// Bit sets read from the rest of a definition line by name.
//
// Named-set rules (kind-of, object status, surface and other name sets): "NONE" as the first token
// empties the set and ends the line; "+name" sets and "-name" clears a bit of the current set;
// plain names replace the set (the first clears it, each sets its bit). One line either replaces
// or modifies: mixing plain and +/- names, NONE after another token, or an unknown name is
// ERROR_BAD_INI; a name whose bit does not fit the set is ERROR_BUG. A line without tokens leaves the
// set unchanged. The set is written only when the whole line has been read.
//
// Full-start rules (death-type, veterancy and damage-type sets): the result starts with every bit
// set, whatever the field held; "ALL" sets every bit, "NONE" clears them, "+name" and "-name" set
// and clear one; a plain name, an unknown name or a line without tokens is ERROR_BAD_INI.

#include <cstdint>

class INI;

// The named-set rules over `words` (bitCount bits, 64 to a word, bit i in words[i / 64]).
void parseNamedSet(INI& ini, const char* const* names, uint64_t* words, int bitCount);

// How a name's index maps to its bit in a full-start set.
enum class SetBitOrder {
    INDEX,           // bit i (damage types)
    INDEX_MINUS_ONE, // bit (i - 1) mod 32: the first name is bit 31 (death types, veterancy)
};

// The full-start rules; answers the set (the low bitCount bits, at most 64).
uint64_t parseFullStartSet(INI& ini, const char* const* names, int bitCount, SetBitOrder order);
