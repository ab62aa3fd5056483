#include "GameEngine/Common/INI/FieldParseIndex.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

uint32_t FieldParseIndex::hashToken(const char* token, std::size_t& length)
{
    // FNV-1a: tokens are short names.
    uint32_t hash = 2166136261u;
    const char* p = token;
    for (; *p != '\0'; ++p)
        hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
    length = static_cast<std::size_t>(p - token);
    return hash;
}

FieldParseIndex::FieldParseIndex(const FieldParse* table) : m_table(table)
{
    std::size_t rows = 0;
    while (table[rows].token != nullptr)
        ++rows;
    m_end = table + rows;
    uint32_t slots = 16;
    while (slots < rows * 2)
        slots *= 2;
    m_mask = slots - 1;
    m_hashes.assign(slots, 0);
    m_rows.assign(slots, 0);
    for (std::size_t row = 0; row < rows && row < 0xFFFF; ++row) {
        std::size_t length = 0;
        const uint32_t hash = hashToken(table[row].token, length);
        for (uint32_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            if (m_rows[slot] == 0) {
                m_hashes[slot] = hash;
                m_rows[slot] = static_cast<uint16_t>(row + 1);
                break;
            }
            if (m_hashes[slot] == hash && std::strcmp(table[m_rows[slot] - 1].token, table[row].token) == 0)
                break; // a repeated token: the first row keeps it, as a scan would find it
        }
    }
}

const FieldParse* FieldParseIndex::find(const char* token) const
{
    std::size_t length = 0;
    const uint32_t hash = hashToken(token, length);
    for (uint32_t slot = hash & m_mask; m_rows[slot] != 0; slot = (slot + 1) & m_mask) {
        if (m_hashes[slot] != hash)
            continue;
        const FieldParse* row = m_table + (m_rows[slot] - 1);
        if (std::strcmp(row->token, token) == 0)
            return row;
    }
    return m_end;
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
    for (const Remembered& entry : remembered)
        if (entry.table == table)
            return entry.index;

    static std::shared_mutex mutex;
    static std::unordered_map<const FieldParse*, std::unique_ptr<FieldParseIndex>> indexes;
    const FieldParseIndex* found = nullptr;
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
        while (rows < MIN_ROWS && table[rows].token != nullptr)
            ++rows;
        std::unique_ptr<FieldParseIndex> index = rows < MIN_ROWS ? nullptr : std::make_unique<FieldParseIndex>(table);
        std::unique_lock lock(mutex);
        found = indexes.try_emplace(table, std::move(index)).first->second.get();
    }
    remembered[nextSlot++ % std::size(remembered)] = Remembered{table, found};
    return found;
}
