#pragma once
// Rows of the definition reader's tables: field-parse rows and chains of field tables for the
// lines inside a block, block rows for the top-level keywords, and {name, value} rows for
// parseNameValue.

#include <cstdint>

class INI;

// A field parser: reads the rest of the current line through the reader's tokenizer and stores the
// value at `store` (object address + chain base offset + row offset). Throws an ErrorCode on bad
// input. `instance` is the object being filled.
using INIFieldParseProc = void (*)(INI& ini, void* instance, void* store, const void* userData);

namespace FieldStore {
// The field a parser writes, as its type: `store` is the address handed to the parser.
template <typename T>
T& field(void* store)
{
    return *static_cast<T*>(store);
}
} // namespace FieldStore

// One row of a field table. The row with a null token ends the table; its parser, when set, is the
// table's catch-all and receives every token no row of the table names, with the token itself
// (const char*) as user data.
struct FieldParse {
    const char* token;       // field name, matched case-sensitively
    INIFieldParseProc parse; // may be null
    const void* userData;    // handed to the parser unchanged
    int32_t offset;          // byte offset of the field inside the object
};

// The field tables of one block, searched in order, each with a base offset added to its rows'
// offsets. At most MAX_TABLES.
class FieldParseChain {
public:
    static constexpr int MAX_TABLES = 16;

    // Appends a table; a seventeenth throws ERROR_BUG. A null table is kept and searched as empty.
    void add(const FieldParse* table, uint32_t baseOffset);

    int count() const { return m_count; }
    // `index` below count().
    const FieldParse* table(int index) const { return m_tables[index]; }
    uint32_t baseOffset(int index) const { return m_offsets[index]; }

private:
    // Only the first m_count entries are set: a chain is built for every block read, so the rest is
    // left alone rather than cleared.
    const FieldParse* m_tables[MAX_TABLES];
    uint32_t m_offsets[MAX_TABLES];
    int32_t m_count = 0;
};

// A top-level block handler: reads the rest of its first line, then its fields up to the block's
// end line, and returns.
using INIBlockParseProc = void (*)(INI& ini);

// One row of the top-level block table; a null keyword ends the table.
struct BlockParse {
    const char* keyword; // matched case-sensitively
    INIBlockParseProc parse;
};

// One {name, value} row for parseNameValue and scanLookupToken; a null name ends the list.
struct LookupListRec {
    const char* name;
    int32_t value;
};
