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

    // The first row naming `token` (matched case-sensitively), else the table's end row (whose
    // parser, when set, is its catch-all).
    const FieldParse* find(const char* token) const;

    explicit FieldParseIndex(const FieldParse* table);

private:
    static uint32_t hashToken(const char* token, std::size_t& length);

    const FieldParse* m_table;
    const FieldParse* m_end;
    uint32_t m_mask = 0;
    std::vector<uint32_t> m_hashes; // per slot: the token's hash
    std::vector<uint16_t> m_rows;   // per slot: row index + 1, 0 for an empty slot
};
