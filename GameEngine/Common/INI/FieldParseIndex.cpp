/*
 * Builds an open-addressing hash table over the rows of a field table and keeps one result per
 * table for all threads. A lookup first gets the index through a small per-thread memory, then a
 * locked map, and then probes the slots for the token. Indexes do not change once built, so
 * finding a token needs no lock.
 */
#include "GameEngine/Common/INI/FieldParseIndex.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

uint32_t FieldParseIndex::hashToken(const char* token, std::size_t length)
{
    // FNV-1a: tokens are short names.
    uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(token[i])) * 16777619u;
    return hash;
}

FieldParseIndex::FieldParseIndex(const FieldParse* table) : m_table(table)
{
    std::size_t rows = 0;
    while (table[rows].token != nullptr)
        ++rows;
    m_end = table + rows;
    // The slot count is a power of two, at least 16 and at least twice the rows: 100 rows give 256
    // slots. At most half the slots fill, so a probe always meets an empty one and ends.
    uint32_t slots = 16;
    while (slots < rows * 2)
        slots *= 2;
    m_mask = slots - 1;
    m_slots.assign(slots, Slot{});
    // The bound keeps row + 1 within the slot's 16 bits, where 0 is reserved for empty.
    for (std::size_t row = 0; row < rows && row < 0xFFFF; ++row) {
        const std::size_t length = std::strlen(table[row].token);
        if (length > 0xFFFF)
            continue; // longer than any line: no token can name it
        const uint32_t hash = hashToken(table[row].token, length);
        for (uint32_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            Slot& slot = m_slots[at];
            if (slot.row == 0) {
                slot = Slot{hash, static_cast<uint16_t>(row + 1), static_cast<uint16_t>(length)};
                break;
            }
            if (slot.hash == hash && slot.length == length &&
                std::memcmp(table[slot.row - 1].token, table[row].token, length) == 0)
                break; // a repeated token: the first row keeps it, as a scan would find it
        }
    }
}

const FieldParse* FieldParseIndex::find(const char* token, std::size_t length) const
{
    const uint32_t hash = hashToken(token, length);
    for (uint32_t at = hash & m_mask;; at = (at + 1) & m_mask) {
        const Slot& slot = m_slots[at];
        // Inserting stops at the first empty slot of the same probe path, so a token not met by
        // now is not in the index.
        if (slot.row == 0)
            return m_end;
        if (slot.hash == hash && slot.length == length) {
            const FieldParse* row = m_table + (slot.row - 1);
            // The lengths already match, so comparing that many bytes is enough and the caller's
            // token needs no terminator.
            if (std::memcmp(row->token, token, length) == 0)
                return row;
        }
    }
}

const FieldParseIndex* FieldParseIndex::of(const FieldParse* table)
{
    if (table == nullptr)
        return nullptr;
    // The last few tables this thread asked for, so that a block costs no lock: indexes are never
    // removed, so a remembered one stays valid.
    struct Remembered {
        const FieldParse* table;
        const FieldParseIndex* index;
    };
    static thread_local Remembered remembered[4] = {};
    static thread_local unsigned nextSlot = 0;
    // Unused entries hold a null table, which cannot match because null has returned above.
    for (const Remembered& entry : remembered)
        if (entry.table == table)
            return entry.index;

    static std::shared_mutex mutex;
    static std::unordered_map<const FieldParse*, std::unique_ptr<FieldParseIndex>> indexes;
    const FieldParseIndex* found = nullptr;
    // A short table is stored with a null index, so a null result alone cannot tell it from a
    // table not yet seen.
    bool known = false;
    {
        std::shared_lock lock(mutex);
        const auto at = indexes.find(table);
        if (at != indexes.end()) {
            found = at->second.get();
            known = true;
        }
    }
    if (!known) {
        int rows = 0;
        // Counting stops at MIN_ROWS, as only reaching it matters.
        while (rows < MIN_ROWS && table[rows].token != nullptr)
            ++rows;
        // Built before the exclusive lock is taken, so other threads are not held up. If two
        // threads build the same table's index, try_emplace keeps the first and both return that
        // one.
        std::unique_ptr<FieldParseIndex> index = rows < MIN_ROWS ? nullptr : std::make_unique<FieldParseIndex>(table);
        std::unique_lock lock(mutex);
        found = indexes.try_emplace(table, std::move(index)).first->second.get();
    }
    // Entries are replaced in turn, so a fifth table overwrites the first. Null results are
    // remembered too.
    remembered[nextSlot++ % std::size(remembered)] = Remembered{table, found};
    return found;
}
