#pragma once
// Block counts of the named memory pools: a built-in row {pool name, initial count, overflow count}
// for every pool the engine creates without counts of its own, optionally replaced at start-up by the
// lines of "MemoryPools.ini".
//
// Every subsystem that adds a pooled class adds its row to the built-in list in PoolSizeTableRows.cpp.
//
// Limits: a count from "MemoryPools.ini" is at most MaxPoolBlockCount blocks, and a pool created
// from the table takes at most MaxPoolSlabBytes per slab (poolCountLimit); larger counts are
// clamped and the clamp is logged with the file, line and pool.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int MaxPoolBlockCount = 1 << 20;                       // 1,048,576 blocks per count
inline constexpr std::size_t MaxPoolSlabBytes = std::size_t{256} << 20; // 256 MiB per slab

// The largest count a pool of `blockSize`-byte blocks takes from the table: MaxPoolBlockCount, or
// fewer so that one slab stays within MaxPoolSlabBytes (a multiple of 4, at least 4).
int poolCountLimit(std::size_t blockSize);

struct PoolSizeRow {
    const char* name; // static text: rows never own their names
    int initialCount;
    int overflowCount;
};

class PoolSizeTable {
public:
    // The built-in rows.
    PoolSizeTable();

    // The first row with exactly this name (case-sensitive), or null.
    const PoolSizeRow* findRow(std::string_view name) const;

    // Appends a row (for pools a program or a test defines beyond the built-in list). `name` must
    // outlive the table. An earlier row of the same name keeps precedence.
    void addRow(const char* name, int initialCount, int overflowCount);

    // Applies one line of "MemoryPools.ini", read as "%255s %d %d"; a line that begins with ";" or
    // does not give the three values is skipped. The line replaces the counts of the first row whose
    // name matches ignoring ASCII case; a name without a row is ignored. Each count becomes at least 4,
    // at most MaxPoolBlockCount (logged), and is rounded up to a multiple of 4. The row remembers
    // `lineNumber` (the line of the file) for later messages. True when a row changed.
    bool applyOverrideLine(std::string_view line, int lineNumber = 0);

    // Applies every line of a "MemoryPools.ini" text; returns the number of lines that changed a row.
    int applyOverrides(std::string_view iniText);

    // Reads "MemoryPools.ini" from `iniFolder` (the program's "Data\INI" folder, a disk path; the file
    // name is matched ignoring case) and applies it. False when there is no such file or it cannot
    // be opened; the table is then unchanged.
    bool loadOverrides(std::string_view iniFolder);

    const std::vector<PoolSizeRow>& rows() const { return rows_; }

    // Where the counts of the first row of that name come from: "MemoryPools.ini line N" when the
    // file set them, else "the built-in pool table".
    std::string countSource(std::string_view name) const;

private:
    std::vector<PoolSizeRow> rows_;
    std::vector<int> overrideLines_; // per row: the "MemoryPools.ini" line that set it, 0 for none
};

// The rows built into the program.
std::span<const PoolSizeRow> builtInPoolSizeRows();
