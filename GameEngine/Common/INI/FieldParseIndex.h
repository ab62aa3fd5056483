#pragma once
// Hashed lookup of a field token in one field table, so that a block of a table with hundreds of
// rows costs no more per line than one of a few rows.
//
// An index is built on the first lookup in a table and kept for the program's life, keyed by the
// table's address: field tables are static data (every table handed to a chain lives as long as
// the program). Tables of fewer than MIN_ROWS rows get no index; they are scanned.

#include "GameEngine/Common/INI/FieldParse.h"

#include <cstdint>
#include <vector>

class FieldParseIndex {
public:
    static constexpr int MIN_ROWS = 8;

    // The index of `table`, or null for a null or short table. Thread-safe.
    static const FieldParseIndex* of(const FieldParse* table);

    // The first row naming `token` of `length` characters (matched case-sensitively), else the
    // table's end row (whose parser, when set, is its catch-all).
    const FieldParse* find(const char* token, std::size_t length) const;

    explicit FieldParseIndex(const FieldParse* table);

private:
    static uint32_t hashToken(const char* token, std::size_t length);

    // One probe reads one slot: the hash, the row and the token's length side by side, so that a
    // token of another length or hash is passed over without touching the table's names.
    struct Slot {
        uint32_t hash = 0;
        uint16_t row = 0;    // row index + 1, 0 for an empty slot
        uint16_t length = 0; // the row's token length (names are far shorter than a line)
    };

    const FieldParse* m_table;
    const FieldParse* m_end;
    uint32_t m_mask = 0;
    std::vector<Slot> m_slots;
};
